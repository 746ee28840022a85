#pragma once
// Runs one qz4t-cli command in-process and keeps what it printed.

#include "cli/Cli.h"

#include <QStringList>

#include <sstream>
#include <string>

struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

inline CliRun RunCommand(const QStringList& words, const SessionFactory& sessions = {}) {
    std::ostringstream out;
    std::ostringstream err;
    CliRun run;
    run.code = RunCli(QStringList{QStringLiteral("qz4t-cli")} + words, out, err, sessions);
    run.out = QString::fromStdString(out.str());
    run.err = QString::fromStdString(err.str());
    return run;
}
