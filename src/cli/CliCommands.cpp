/*
 * Holds the table of commands, prints help from it, and splits the words after a command into
 * positional arguments and options. Commands() feeds the lookup, the list of names and both help
 * texts, while OptionsOf() separately says which options a command accepts and how each takes its
 * value. ParseArguments() walks the words once against that option list and stops with a message
 * at the first word it cannot accept. Both tables are built on first use and not changed
 * afterwards, so the pointers and references handed out stay valid. Option values are kept as
 * text; their ranges and spellings are not checked here.
 */
#include "cli/CliCommands.h"

#include "cli/CliHistory.h"
#include "cli/CliSuggest.h"
#include "cli/ProvisionCommand.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kProgram = kCliProgram;

// Shared by the main help and the help of the commands TakesLink names, so an edit shows in both.
// It has to end with a line break, because kRemoteHelp may be printed straight after it.
const char* const kLinkHelp =
    "Link options (one of --port, --device, --simulator; when none is given, the port a\n"
    "file names, as the window uses it after Open, or COM 1 for read):\n"
    "  --port N             serial port number 1..16, the device the port selector gives it\n"
    "  --device PATH        a serial device such as /dev/ttyUSB0\n"
    "  --simulator[=BAND]   a simulated modem of band BAND (3 when not given), in-process\n"
    "  --simulator-fault=NAME  the simulated modem misbehaves (a wrong NAME lists them)\n"
    "  --simulator-distant=SETTINGS  the distant modem behind it, as qz4t-sim --distant takes it\n"
    "                       (address=2,system=1,echo when not given; repeatable)\n"
    "  --trace              every exchange traced on standard error (otherwise the trace\n"
    "                       goes to the per-user data folder)\n";

const char* const kRemoteHelp =
    "Remote modem (through the local one, over the radio; checked as the address dialog does):\n"
    "  --remote TARGET      its address, 1..255\n"
    "  --system S           its system code, 0..63 (needed with --remote)\n"
    "  --digi LIST          up to eight digipeater addresses 1..255, separated by commas\n"
    "  --pwsavoff P         its power-save OFF time 0..240, in 10 ms (0 when not given)\n";

// The order of the entries is the order of the main help and of CommandNames(). A new command that
// takes options also needs an entry in OptionsOf(), or ParseArguments refuses those options as
// unknown; TakesLink and TakesRemote decide which option blocks follow its help.
const std::vector<CommandInfo>& Commands() {
    // A synopsis should carry no line break, since both printers add one. A help text has to end
    // with one: PrintCommandHelp writes a single further break before the link block, which gives
    // a blank line only if the help has closed its own last line.
    static const std::vector<CommandInfo> commands{
        {"ports", "ports",
         "Lists the sixteen port numbers with the device each opens and what the system knows\n"
         "about it, as the port selector shows them.\n"},
        {"read", "read [LINK] [-o FILE] [--format rmn|json|csv]",
         "Reads the eight channels of the modem. Without -o (or with -o -) the configuration\n"
         "is printed as JSON (or in the --format given); with -o it is written to FILE in the\n"
         "form of its extension (.rmn, .json, .csv) unless --format says otherwise.\n"},
        {"write", "write FILE [LINK] [--dry-run] [--verify] [--format rmn|json|csv]",
         "Checks FILE with the rules of the editor (limits, reserved codes, frequency band and\n"
         "raster, option rules) and, if every field passes, writes it to the modem, checking\n"
         "every acknowledgement and the modem's band. A refused file is named field by field\n"
         "and nothing is written. --dry-run checks only. --verify reads the modem back after\n"
         "the write and compares it with what was sent, as diff against modem does: each field\n"
         "that differs is one line, and the exit code is 5.\n"},
        {"diff", "diff A B [LINK] [--format rmn|json|csv]",
         "Compares two configurations, each a file or the word \"modem\" (read from the link).\n"
         "One line per differing field: channel, column, the value in A, the value in B.\n"
         "Against the modem a file is taken as write would send it. Exit code 1 when they\n"
         "differ.\n"},
        {"show", "show FILE [--format json|csv|table]",
         "Prints a configuration file (table by default).\n"},
        {"convert", "convert IN OUT [--format rmn|json|csv]",
         "Converts a configuration file; each form comes from the extension (.rmn, .json,\n"
         ".csv), that of - from --format.\n"},
        {"defaults", "defaults --band N [-o FILE] [--format rmn|json|csv]",
         "The factory configuration of band N (1..8), as JSON or into FILE.\n"},
        {"link-test",
         "link-test TARGET [LINK] [--frames N] [--interval-from-channel C] [--json] "
         "[--max-loss PERCENT]",
         "The window's link test (Step 2) from the shell: N frames (1..1000, 10 by default) of\n"
         "its first text, without digipeater, to the distant modem at address TARGET (1..255),\n"
         "one per test period, each echo judged as Step 2 judges it. Prints what Step 2 shows:\n"
         "the frames sent and received, the share lost (whole test, last 20 frames) and the\n"
         "round trip of the last correct echo; --json prints them as one object. The system\n"
         "code, power-save OFF time and radio rate of the frames and of the test period are\n"
         "those the window starts with (1, 0, 3600 bit/s); --interval-from-channel C reads the\n"
         "modem first and takes them from its channel C (1..8), as Step 1 takes them from\n"
         "channel 1. The modem must be in its normal state and able to pass the frames on.\n"
         "--max-loss PERCENT: exit code 6 when more frames than that were lost. Ctrl+C ends\n"
         "the test at its next frame, with the figures so far (exit code 130).\n"},
        {"provision", kProvisionSynopsis, kProvisionHelp},
        {"report", kReportSynopsis, kReportHelp},
        {"history", kHistorySynopsis, kHistoryHelp},
        {"survey",
         "survey --system S --targets LIST [--digi LIST] [--pwsavoff N] [--attempts N] "
         "[--json | --csv] [-o FILE] [--save DIR] [LINK]",
         "Finds the distant modems on the air: sends the remote read to each target address\n"
         "of LIST in turn (\"1-30\", \"5,7,40-45\"; addresses 1..255) through the local modem,\n"
         "with the frame, the answer wait and the checks of a remote read, one frame per\n"
         "target (--attempts N: up to N, 1..5). --system, --digi and --pwsavoff are checked as\n"
         "the address dialog checks them; nothing is sent when one is refused. Prints each\n"
         "modem that answered (target, band, model, reply time in ms) as a table, or every\n"
         "target as JSON or CSV, to standard output or FILE; --save DIR writes each\n"
         "configuration found as DIR/target-NNN.rmn. Every configuration read goes into the\n"
         "modem history as a remote read. Progress shows on a terminal; Ctrl+C ends the\n"
         "survey after the target under way and still prints what was found (exit code 130).\n"
         "Exit code 0 when at least one modem answered, 7 when none did.\n"},
        {"sheet", "sheet FILE|modem [-o SHEET.pdf|SHEET.html] [--notes TEXT] [LINK]",
         "The configuration sheet to hand over: the file name, the band and model, the date,\n"
         "where the configuration was last read from or written to, the eight channels in the\n"
         "tables Basic and Advanced as the window's grid shows them, and the notes given.\n"
         "FILE is a configuration file (.rmn, .json, .csv) or \"modem\" (read from the link).\n"
         "The form comes from the extension of -o: PDF (.pdf) or HTML (.html, .htm); without\n"
         "-o (or with -o -) the HTML goes to standard output.\n"},
    };
    return commands;
}

// Steers only the help that PrintCommandHelp prints. What the parser accepts comes from
// OptionsOf(), so a change to a command's options has to be made there as well.
bool TakesRemote(const QString& command) {
    return command == QLatin1String("read") || command == QLatin1String("write") ||
           command == QLatin1String("diff") || command == QLatin1String("survey") ||
           command == QLatin1String("sheet");
}

// Includes the commands of TakesRemote, so the remote block is not printed without the link block
// above it. link-test is added here alone: it names its distant modem by a positional argument and
// not by --remote.
bool TakesLink(const QString& command) {
    return TakesRemote(command) || command == QLatin1String("link-test");
}

struct OptionInfo {
    const char* name;
    // Flag refuses a value. Value and Repeatable require one, after = or as the next word.
    // OptionalValue takes one only after =. Repeatable is the one kind that may appear more than
    // once.
    enum { Flag, Value, OptionalValue, Repeatable } kind;
};

const std::vector<OptionInfo>& OptionsOf(const QString& command) {
    static const std::vector<OptionInfo> none{};
    // The first six entries of `link` repeat this list, and provision has link entries of its own,
    // so a change to a link option has to be considered in all three places.
    static const std::vector<OptionInfo> local{{"--port", OptionInfo::Value},
                                               {"--device", OptionInfo::Value},
                                               {"--simulator", OptionInfo::OptionalValue},
                                               {"--simulator-fault", OptionInfo::Value},
                                               {"--simulator-distant", OptionInfo::Repeatable},
                                               {"--trace", OptionInfo::Flag}};
    static const std::vector<OptionInfo> link{{"--port", OptionInfo::Value},
                                              {"--device", OptionInfo::Value},
                                              {"--simulator", OptionInfo::OptionalValue},
                                              {"--simulator-fault", OptionInfo::Value},
                                              {"--simulator-distant", OptionInfo::Repeatable},
                                              {"--trace", OptionInfo::Flag},
                                              {"--remote", OptionInfo::Value},
                                              {"--system", OptionInfo::Value},
                                              {"--digi", OptionInfo::Value},
                                              {"--pwsavoff", OptionInfo::Value}};
    // Filled on the first call and only read after that, so ParseArguments can hold a reference to
    // one of its lists while it works.
    static std::map<QString, std::vector<OptionInfo>> infos;
    if (infos.empty()) {
        // Takes the command's own options by value, so that the shared ones can be appended to the
        // copy while `link` itself stays as it is.
        auto withLink = [&](std::vector<OptionInfo> own) {
            own.insert(own.end(), link.begin(), link.end());
            return own;
        };
        infos[QStringLiteral("read")] =
            withLink({{"-o", OptionInfo::Value}, {"--format", OptionInfo::Value}});
        infos[QStringLiteral("write")] = withLink({{"--dry-run", OptionInfo::Flag},
                                                   {"--verify", OptionInfo::Flag},
                                                   {"--format", OptionInfo::Value}});
        infos[QStringLiteral("diff")] = withLink({{"--format", OptionInfo::Value}});
        // Built on `local` and not on `link`, so --remote, --system, --digi and --pwsavoff are
        // unknown options for link-test.
        std::vector<OptionInfo> linkTest{{"--frames", OptionInfo::Value},
                                         {"--interval-from-channel", OptionInfo::Value},
                                         {"--json", OptionInfo::Flag},
                                         {"--max-loss", OptionInfo::Value}};
        linkTest.insert(linkTest.end(), local.begin(), local.end());
        infos[QStringLiteral("link-test")] = linkTest;
        infos[QStringLiteral("sheet")] =
            withLink({{"-o", OptionInfo::Value}, {"--notes", OptionInfo::Value}});
        // Brings its own --system, --digi and --pwsavoff and therefore adds `local`; adding `link`
        // would list these three twice and would let --remote through.
        std::vector<OptionInfo> survey{
            {"--targets", OptionInfo::Value},  {"--system", OptionInfo::Value},
            {"--digi", OptionInfo::Value},     {"--pwsavoff", OptionInfo::Value},
            {"--attempts", OptionInfo::Value}, {"--json", OptionInfo::Flag},
            {"--csv", OptionInfo::Flag},       {"-o", OptionInfo::Value},
            {"--save", OptionInfo::Value}};
        survey.insert(survey.end(), local.begin(), local.end());
        infos[QStringLiteral("survey")] = survey;
        infos[QStringLiteral("show")] = {{"--format", OptionInfo::Value}};
        infos[QStringLiteral("convert")] = {{"--format", OptionInfo::Value}};
        // Only the shape of an option is recorded. \"--band abc\" passes the parser as the text
        // abc, and RunDefaults is the one to refuse it.
        infos[QStringLiteral("defaults")] = {{"--band", OptionInfo::Value},
                                             {"-o", OptionInfo::Value},
                                             {"--format", OptionInfo::Value}};
        // Here --device is Repeatable, unlike in the shared lists: with two devices given,
        // `repeated` has both in the order typed, while `options` has only the second.
        infos[QStringLiteral("provision")] = {{"--roster", OptionInfo::Value},
                                              {"--log", OptionInfo::Value},
                                              {"--port", OptionInfo::Value},
                                              {"--device", OptionInfo::Repeatable},
                                              {"--simulator", OptionInfo::OptionalValue},
                                              {"--simulator-fault", OptionInfo::Value},
                                              {"--simulator-distant", OptionInfo::Value},
                                              {"--trace", OptionInfo::Flag},
                                              {"--link-test", OptionInfo::Value},
                                              {"--frames", OptionInfo::Value},
                                              {"--quiet", OptionInfo::Flag},
                                              {"--json", OptionInfo::Flag}};
        infos[QStringLiteral("report")] = {{"-o", OptionInfo::Value},
                                           {"--format", OptionInfo::Value}};
        infos[QStringLiteral("history")] = {{"--port", OptionInfo::Value},
                                            {"--target", OptionInfo::Value},
                                            {"-o", OptionInfo::Value},
                                            {"--format", OptionInfo::Value}};
    }
    // Uses find and not the index operator, which would add an empty entry for a name it does not
    // know. A command without an entry, such as ports, gets the empty list, so the parser accepts
    // no option for it but --quiet.
    const auto found = infos.find(command);
    return found == infos.end() ? none : found->second;
}

} // namespace

// The match is exact and case-sensitive: \"Read\" finds nothing. The pointer leads into the static
// table, so the caller neither frees it nor has to copy the entry.
const CommandInfo* FindCommand(const QString& name) {
    for (const auto& command : Commands()) {
        if (name == QLatin1String(command.name)) {
            return &command;
        }
    }
    return nullptr;
}

QStringList CommandNames() {
    QStringList names;
    for (const auto& command : Commands()) {
        names << QLatin1String(command.name);
    }
    return names;
}

// Matches the whole word only. \"--quiet=1\" is not recognised here and goes on to the option
// table in ParseArguments, which refuses it.
bool IsQuietOption(const QString& word) {
    return word == QLatin1String("--quiet") || word == QLatin1String("-q");
}

void PrintMainHelp(std::ostream& out) {
    out << "Usage: " << kProgram << " COMMAND [ARGUMENTS]\n"
        << "Reads, writes, compares and converts QZ4T modem configurations.\n\nCommands:\n";
    // Only the synopses are listed; the longer help texts are left to PrintCommandHelp.
    for (const auto& command : Commands()) {
        out << "  " << command.synopsis << "\n";
    }
    out << "\n"
        << kLinkHelp << kRemoteHelp
        << "\n"
           "  --quiet, -q          no message when all went well (results and errors are\n"
           "                       still printed)\n"
           "  --help               this text; COMMAND --help the help of one command\n"
           "  --version            the program's version\n\n"
           "A FILE of - is standard input where a file is read and standard output where one is\n"
           "written; --format names its form (read from standard input without it, the\n"
           "contents tell it).\n\n"
           "Exit codes: 0 success, 1 differences found (diff), 2 usage error, 3 a refused\n"
           "input file or value, 4 a link failure, 5 a verify failure (write --verify,\n"
           "provision), 6 more frames lost than --max-loss allows (link-test), 7 no modem\n"
           "answered (survey), 130 interrupted (provision, link-test, survey).\n";
}

void PrintCommandHelp(std::ostream& out, const CommandInfo& command) {
    out << "Usage: " << kProgram << " " << command.synopsis << "\n\n" << command.help;
    // The table holds plain character pointers while TakesLink and TakesRemote compare QStrings,
    // hence the conversion.
    if (TakesLink(QString::fromLatin1(command.name))) {
        out << "\n" << kLinkHelp;
    }
    if (TakesRemote(QString::fromLatin1(command.name))) {
        out << kRemoteHelp;
    }
}

// `parsed` is added to and not cleared, so it should come in empty; an option left from an earlier
// call would be reported as given twice. On false it may already hold the words before the bad
// one, so only `error` is of use then.
bool ParseArguments(const QString& command, const QStringList& words, Arguments& parsed,
                    QString& error) {
    const auto& infos = OptionsOf(command);
    // An index is used because an option that takes the next word as its value moves `i` past it.
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        // A lone - is a positional argument, as it stands for a standard stream. Other words with
        // a leading dash are taken as options, and \"--\" does not end the options, so a file
        // called -x has to be written ./-x.
        if (!word.startsWith(QLatin1Char('-')) || word == QLatin1String("-")) {
            parsed.positional << word;
            continue;
        }
        // Handled before the table lookup, so it works for each command, and giving it twice is
        // harmless. Both spellings are stored as --quiet, which is the key CommandContext::quiet()
        // asks for.
        if (IsQuietOption(word)) {
            parsed.options.insert(QStringLiteral("--quiet"), QString());
            continue;
        }
        QString name = word;
        // Optional, so that \"--json=\" (an empty value, refused for a flag) can be told from
        // \"--json\" (no value).
        std::optional<QString> inlineValue;
        const int equals = word.indexOf(QLatin1Char('='));
        // The split is at the first =, so a value may contain more of them:
        // \"--simulator-distant=address=2,echo\" gives the name --simulator-distant and the value
        // \"address=2,echo\". Short options are not split, which makes \"-o=x\" an unknown option
        // as a whole.
        if (word.startsWith(QLatin1String("--")) && equals > 0) {
            name = word.left(equals);
            inlineValue = word.mid(equals + 1);
        }
        const OptionInfo* info = nullptr;
        for (const auto& candidate : infos) {
            if (name == QLatin1String(candidate.name)) {
                info = &candidate;
            }
        }
        if (!info) {
            // --quiet and --help are added by hand because the shared option lists do not contain
            // them. The message quotes the word as typed, but the suggestion is sought for the
            // name without its value: for \"--formt=json\" that is \"--formt\".
            QStringList names{QStringLiteral("--quiet"), QStringLiteral("--help")};
            for (const auto& candidate : infos) {
                names << QLatin1String(candidate.name);
            }
            error = QStringLiteral("%1: unknown option %2%3")
                        .arg(command, word, DidYouMean(name, names));
            return false;
        }
        // `options` is the record of what has been seen, so this check has to come before the
        // insert at the end of the loop.
        if (parsed.has(name) && info->kind != OptionInfo::Repeatable) {
            error = QStringLiteral("%1: %2 given twice").arg(command, name);
            return false;
        }
        QString value;
        switch (info->kind) {
        case OptionInfo::Flag:
            if (inlineValue) {
                error = QStringLiteral("%1: %2 takes no value").arg(command, name);
                return false;
            }
            break;
        case OptionInfo::Value:
        case OptionInfo::Repeatable:
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < words.size()) {
                // The next word is taken whatever it looks like, even with a leading dash; this is
                // what lets \"-o -\" name standard output.
                value = words[++i];
            } else {
                error = QStringLiteral("%1: %2 needs a value").arg(command, name);
                return false;
            }
            break;
        case OptionInfo::OptionalValue:
            // The next word is not looked at, since it could be a file: in \"--simulator 3\" the 3
            // becomes a positional argument, and only \"--simulator=3\" passes it as the value.
            value = inlineValue.value_or(QString());
            break;
        }
        // The insert replaces an earlier value, so for a repeated option `options` holds the last
        // one and `repeated` holds them all in order: a then b gives \"b\" and the list a, b.
        // Options of the other kinds also get their single entry in `repeated`, which is an empty
        // text for a flag.
        parsed.options.insert(name, value);
        parsed.repeated[name] << value;
    }
    return true;
}
