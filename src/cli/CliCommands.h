#pragma once
// The commands of qz4t-cli as its command line knows them: their synopses and help texts, the
// options each takes, and the splitting of the words after the command.

#include <QMap>
#include <QString>
#include <QStringList>

#include <ostream>

inline constexpr const char* kCliProgram = "qz4t-cli";

struct CommandInfo {
    const char* name;
    const char* synopsis;
    const char* help;
};

// The command called `name`; nullptr for none.
const CommandInfo* FindCommand(const QString& name);
QStringList CommandNames();
// --quiet (-q) belongs to every command and may also come before it.
bool IsQuietOption(const QString& word);

// The help of the whole program and of one command.
void PrintMainHelp(std::ostream& out);
void PrintCommandHelp(std::ostream& out, const CommandInfo& command);

// The arguments of one command: positional ones and options, each option at most once.
struct Arguments {
    QStringList positional;
    QMap<QString, QString> options;      // "--format" -> "json"; a flag maps to an empty text
    QMap<QString, QStringList> repeated; // every value of an option that may be repeated
    bool has(const QString& name) const { return options.contains(name); }
    QString value(const QString& name) const { return options.value(name); }
};

// Splits the arguments after the command; false with the reason when they are not understood.
bool ParseArguments(const QString& command, const QStringList& words, Arguments& parsed,
                    QString& error);
