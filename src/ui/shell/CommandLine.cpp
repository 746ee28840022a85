/*
 * Checks the program's arguments against one table of options and fills a CommandLine, which
 * AnswerCommandLine turns into output and an exit code. ParseCommandLine is strict and stops at
 * the first error, while ParseInformationOptions only looks for the help and version options and
 * reports no errors. UsageText reads the same table, so an entry added there is both accepted and
 * listed.
 */
#include "ui/shell/CommandLine.h"

#include "Version.h"

#include <cstdio>

namespace {

// Whether "=value" may follow the name: None refuses it, Optional takes the option with or without
// it, Required refuses the bare name.
enum class Value { None, Optional, Required };

struct Option {
    const char* name; // with its leading dashes
    Value value;
    // Stands for the value in the help and in the "needs a value" error; empty for options that
    // take none.
    const char* valueName;
    const char* help;
};

// One line per option. A new option is added here, and read by the subsystem that owns it.
constexpr Option kOptions[] = {
    {"--help", Value::None, "", "show this help and exit"},
    {"-h", Value::None, "", "the same as --help"},
    {"--version", Value::None, "", "show the version and exit"},
    {"--simulator", Value::Optional, "BAND", "a simulated modem of band BAND (default 3) as COM 1"},
    {"--simulator-fault", Value::Required, "NAME",
     "the simulated modem misbehaves in the way NAME"},
    {"--simulator-distant", Value::Required, "SETTINGS",
     "a distant modem behind it, over the simulated radio (repeatable)"},
    {"--no-simulator", Value::None, "", "the PC's own serial ports (the default)"},
};

// Matches the whole name, case included, so abbreviations are unknown options. The result points
// into the static table and stays valid.
const Option* findOption(const QString& name) {
    for (const Option& option : kOptions) {
        if (name == QLatin1String(option.name)) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine result;
    bool optionsEnded = false;
    for (const QString& argument : arguments.mid(1)) {
        // A lone "-" counts as a file name, and so does everything after "--": "-- -x.rmn" opens
        // "-x.rmn".
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("-")) {
            if (!result.file.isEmpty()) {
                result.error = QStringLiteral("only one file can be opened");
                return result;
            }
            result.file = argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // The first '=' splits the argument, so a value may hold more of them. "--simulator=3" has
        // it at index 11, which leaves "--simulator" as the name.
        const int equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        const Option* option = findOption(name);
        if (option == nullptr) {
            result.error = QStringLiteral("unknown option %1").arg(name);
            return result;
        }
        if (equals >= 0 && option->value == Value::None) {
            result.error = QStringLiteral("option %1 takes no value").arg(name);
            return result;
        }
        if (equals < 0 && option->value == Value::Required) {
            result.error = QStringLiteral("option %1 needs a value: %1=%2")
                               .arg(name, QLatin1String(option->valueName));
            return result;
        }
        // Other known options pass without a trace in the result.
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            result.help = true;
        } else if (name == QLatin1String("--version")) {
            result.version = true;
        }
    }
    return result;
}

CommandLine ParseInformationOptions(const QStringList& arguments) {
    CommandLine result;
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--")) {
            break;
        }
        // Whole arguments are compared, so "--help=x" does not count here. Unknown options and
        // file names are skipped.
        result.help =
            result.help || argument == QLatin1String("--help") || argument == QLatin1String("-h");
        result.version = result.version || argument == QLatin1String("--version");
    }
    return result;
}

QString UsageText() {
    QString text = QStringLiteral("Usage: qz4t [OPTION]... [FILE.rmn]\n"
                                  "Reads, edits and writes the configuration of QZ4T radio "
                                  "modems; opens FILE.rmn at start.\n\nOptions:\n");
    for (const Option& option : kOptions) {
        QString name = QLatin1String(option.name);
        if (option.value == Value::Optional) {
            name += QStringLiteral("[=%1]").arg(QLatin1String(option.valueName));
        } else if (option.value == Value::Required) {
            name += QStringLiteral("=%1").arg(QLatin1String(option.valueName));
        }
        // The negative width pads on the right to 28 columns: "--simulator[=BAND]" has 18
        // characters and gets 10 blanks. "--simulator-distant=SETTINGS" fills all 28, so a longer
        // entry would push its help text out of line.
        text += QStringLiteral("  %1  %2\n").arg(name, -28).arg(QLatin1String(option.help));
    }
    return text;
}

QString VersionText() {
    return QStringLiteral("qz4t %1\n").arg(QLatin1String(qz4t::kVersion));
}

int AnswerCommandLine(const CommandLine& commandLine) {
    // An error outranks help, and help outranks the version, so just one of the three is printed.
    if (!commandLine.error.isEmpty()) {
        std::fprintf(stderr, "qz4t: %s\nTry 'qz4t --help' for the options.\n",
                     qPrintable(commandLine.error));
        return 2;
    }
    if (commandLine.help) {
        std::fputs(qPrintable(UsageText()), stdout);
        return 0;
    }
    if (commandLine.version) {
        std::fputs(qPrintable(VersionText()), stdout);
        return 0;
    }
    return -1;
}
