#pragma once
// Runs one qz4t-cli command, in-process (RunCommand) or as the real program (RunProgram), and
// keeps what it printed.

#include "cli/Cli.h"

#include <QProcess>
#include <QStringList>

#include <sstream>
#include <string>

struct CliRun {
    int code = -1; // -1: the program did not end (or crashed)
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

#ifdef QZ4T_CLI_PATH
// The real program in `folder`, `input` on its standard input, `environment` ("NAME=value")
// added to the test's. A run that has not ended after 10 s is killed and counts as not ended.
inline CliRun RunProgram(const QStringList& words, const QString& folder,
                         const QByteArray& input = QByteArray(),
                         const QStringList& environment = QStringList()) {
    QProcess program;
    program.setWorkingDirectory(folder);
    if (!environment.isEmpty()) {
        QProcessEnvironment added = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : environment) {
            added.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        }
        program.setProcessEnvironment(added);
    }
    program.start(QStringLiteral(QZ4T_CLI_PATH), words);
    CliRun run;
    if (!program.waitForStarted(10000)) {
        return run;
    }
    program.write(input);
    program.closeWriteChannel();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
        run.err = QStringLiteral("did not end");
        return run;
    }
    if (program.exitStatus() == QProcess::NormalExit) {
        run.code = program.exitCode();
    }
    run.out = QString::fromUtf8(program.readAllStandardOutput());
    run.err = QString::fromUtf8(program.readAllStandardError());
    return run;
}
#endif
