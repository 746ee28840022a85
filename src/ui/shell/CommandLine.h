#pragma once
// The command line of the utility: "qz4t [OPTION]... [FILE.rmn]". Every option the program
// knows is listed once in the table of CommandLine.cpp, which both the parser and --help read.

#include <QString>
#include <QStringList>

struct CommandLine {
    bool help = false;
    bool version = false;
    QString file;  // a configuration file to open at start, empty: none
    QString error; // non-empty: a usage error (exit code 2)
};

// `arguments` as QCoreApplication::arguments() gives them, the program first. Options are
// checked here only for their names and whether they carry a value; the subsystem that owns
// an option reads its value (the simulator mode, for one).
CommandLine ParseCommandLine(const QStringList& arguments);

// Whether the raw arguments ask for --help or --version, which are answered before any window
// system is started.
CommandLine ParseInformationOptions(const QStringList& arguments);

QString UsageText();
QString VersionText();

// What the program does with a parsed command line before its window starts: prints the help,
// the version or the usage error. The exit code, or -1 when the utility is to start.
int AnswerCommandLine(const CommandLine& commandLine);
