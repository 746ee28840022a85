// qz4t-cli: the command-line front end of the QZ4T Configuration Utility.

#include "cli/Cli.h"
#include "cli/CliSession.h"
#include "sheet/SheetWriter.h"

#include <QCoreApplication>

#include <cstring>
#include <iostream>
#include <memory>

int main(int argc, char* argv[]) {
    // The sheet's layout needs Qt Gui's application object (on the offscreen platform); every
    // other command runs without it.
    bool sheet = false;
    for (int i = 1; i < argc && !sheet; ++i) {
        sheet = std::strcmp(argv[i], "sheet") == 0;
    }
    const std::unique_ptr<QCoreApplication> app =
        sheet ? MakeSheetApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("qz4t"));
    QCoreApplication::setApplicationName(QStringLiteral("qz4t"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(CliVersion()));
    return RunCli(QCoreApplication::arguments(), std::cout, std::cerr, OpenModemSession);
}
