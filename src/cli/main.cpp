// qz4t-cli: the command-line front end of the QZ4T Configuration Utility.

#include "cli/Cli.h"
#include "cli/CliSession.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("qz4t"));
    QCoreApplication::setApplicationName(QStringLiteral("qz4t"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(CliVersion()));
    return RunCli(QCoreApplication::arguments(), std::cout, std::cerr, OpenModemSession);
}
