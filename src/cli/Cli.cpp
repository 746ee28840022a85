#include "cli/Cli.h"

#include "Version.h"
#include "cli/CliFiles.h"
#include "cli/CliHistory.h"
#include "cli/CliSuggest.h"
#include "cli/CliVerify.h"
#include "cli/ProvisionCommand.h"
#include "core/compare/ConfigCompare.h"
#include "core/editor/ConfigChecks.h"
#include "core/files/ConfigDocument.h"
#include "core/model/Bands.h"
#include "core/remote/RemoteEntries.h"
#include "link/port/PortMap.h"
#include "sim/ModemSimulator.h"
#include "sim/RadioNetwork.h"

#include <QMap>

#include <array>
#include <map>

#include <optional>
#include <sstream>
#include <vector>

using namespace qz4t;

const char* CliVersion() {
    return qz4t::kVersion;
}

namespace {

constexpr const char* kProgram = "qz4t-cli";
const QString kModem = QStringLiteral("modem");

struct CommandInfo {
    const char* name;
    const char* synopsis;
    const char* help;
};

const char* const kLinkHelp =
    "Link options (one of --port, --device, --simulator; when none is given, the port a\n"
    "file names, as the window uses it after Open, or COM 1 for read):\n"
    "  --port N             serial port number 1..16, the device the port selector gives it\n"
    "  --device PATH        a serial device such as /dev/ttyUSB0\n"
    "  --simulator[=BAND]   a simulated modem of band BAND (3 when not given), in-process\n"
    "  --simulator-fault=NAME  the simulated modem misbehaves (a wrong NAME lists them)\n"
    "  --simulator-distant=SETTINGS  the distant modem behind it, as qz4t-sim --distant takes it\n"
    "                       (address=2,system=1 when not given)\n"
    "  --trace              timestamped hex of every exchange on standard error (otherwise\n"
    "                       the trace goes to the per-user data folder)\n"
    "Remote modem (through the local one, over the radio; checked as the address dialog does):\n"
    "  --remote TARGET      its address, 1..255\n"
    "  --system S           its system code, 0..63 (needed with --remote)\n"
    "  --digi LIST          up to eight digipeater addresses 1..255, separated by commas\n"
    "  --pwsavoff P         its power-save OFF time 0..240, in 10 ms (0 when not given)\n";

const std::vector<CommandInfo>& Commands() {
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
        {"provision", kProvisionSynopsis, kProvisionHelp},
        {"report", kReportSynopsis, kReportHelp},
        {"history", kHistorySynopsis, kHistoryHelp},
    };
    return commands;
}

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

// --quiet (-q) belongs to every command and may also come before it.
bool IsQuietOption(const QString& word) {
    return word == QLatin1String("--quiet") || word == QLatin1String("-q");
}

bool TakesLink(const QString& command) {
    return command == QLatin1String("read") || command == QLatin1String("write") ||
           command == QLatin1String("diff");
}

void PrintMainHelp(std::ostream& out) {
    out << "Usage: " << kProgram << " COMMAND [ARGUMENTS]\n"
        << "Reads, writes, compares and converts QZ4T modem configurations.\n\nCommands:\n";
    for (const auto& command : Commands()) {
        out << "  " << command.synopsis << "\n";
    }
    out << "\n"
        << kLinkHelp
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
           "provision), 130 interrupted (provision).\n";
}

void PrintCommandHelp(std::ostream& out, const CommandInfo& command) {
    out << "Usage: " << kProgram << " " << command.synopsis << "\n\n" << command.help;
    if (TakesLink(QString::fromLatin1(command.name))) {
        out << "\n" << kLinkHelp;
    }
}

// The arguments of one command: positional ones and options, each option at most once.
struct Arguments {
    QStringList positional;
    QMap<QString, QString> options;      // "--format" -> "json"; a flag maps to an empty text
    QMap<QString, QStringList> repeated; // every value of an option that may be repeated
    bool has(const QString& name) const { return options.contains(name); }
    QString value(const QString& name) const { return options.value(name); }
};

struct OptionInfo {
    const char* name;
    enum { Flag, Value, OptionalValue, Repeatable } kind;
};

const std::vector<OptionInfo>& OptionsOf(const QString& command) {
    static const std::vector<OptionInfo> none{};
    static const std::vector<OptionInfo> link{{"--port", OptionInfo::Value},
                                              {"--device", OptionInfo::Value},
                                              {"--simulator", OptionInfo::OptionalValue},
                                              {"--simulator-fault", OptionInfo::Value},
                                              {"--simulator-distant", OptionInfo::Value},
                                              {"--trace", OptionInfo::Flag},
                                              {"--remote", OptionInfo::Value},
                                              {"--system", OptionInfo::Value},
                                              {"--digi", OptionInfo::Value},
                                              {"--pwsavoff", OptionInfo::Value}};
    static std::map<QString, std::vector<OptionInfo>> infos;
    if (infos.empty()) {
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
        infos[QStringLiteral("show")] = {{"--format", OptionInfo::Value}};
        infos[QStringLiteral("convert")] = {{"--format", OptionInfo::Value}};
        infos[QStringLiteral("defaults")] = {{"--band", OptionInfo::Value},
                                             {"-o", OptionInfo::Value},
                                             {"--format", OptionInfo::Value}};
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
    const auto found = infos.find(command);
    return found == infos.end() ? none : found->second;
}

// Splits the arguments after the command; false with the reason when they are not understood.
bool ParseArguments(const QString& command, const QStringList& words, Arguments& parsed,
                    QString& error) {
    const auto& infos = OptionsOf(command);
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (!word.startsWith(QLatin1Char('-')) || word == QLatin1String("-")) {
            parsed.positional << word;
            continue;
        }
        if (IsQuietOption(word)) {
            parsed.options.insert(QStringLiteral("--quiet"), QString());
            continue;
        }
        QString name = word;
        std::optional<QString> inlineValue;
        const int equals = word.indexOf(QLatin1Char('='));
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
            QStringList names{QStringLiteral("--quiet"), QStringLiteral("--help")};
            for (const auto& candidate : infos) {
                names << QLatin1String(candidate.name);
            }
            error = QStringLiteral("%1: unknown option %2%3")
                        .arg(command, word, DidYouMean(name, names));
            return false;
        }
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
                value = words[++i];
            } else {
                error = QStringLiteral("%1: %2 needs a value").arg(command, name);
                return false;
            }
            break;
        case OptionInfo::OptionalValue:
            value = inlineValue.value_or(QString());
            break;
        }
        parsed.options.insert(name, value);
        parsed.repeated[name] << value;
    }
    return true;
}

class Command {
public:
    Command(const QString& name, const Arguments& args, std::ostream& out, std::ostream& err,
            const SessionFactory& sessions)
        : name_(name), args_(args), out_(out), err_(err), sessions_(sessions) {}

    int run() {
        if (name_ == QLatin1String("show")) {
            return show();
        }
        if (name_ == QLatin1String("convert")) {
            return convert();
        }
        if (name_ == QLatin1String("defaults")) {
            return defaults();
        }
        if (name_ == QLatin1String("read")) {
            return read();
        }
        if (name_ == QLatin1String("write")) {
            return write();
        }
        if (name_ == QLatin1String("diff")) {
            return diff();
        }
        if (name_ == QLatin1String("ports")) {
            return ports();
        }
        if (name_ == QLatin1String("provision")) {
            return RunProvisionCommand(args_.positional, args_.options,
                                       args_.repeated.value(QStringLiteral("--device")), out_,
                                       err_);
        }
        if (name_ == QLatin1String("report")) {
            return RunReportCommand(args_.positional, args_.options, out_, err_);
        }
        if (name_ == QLatin1String("history")) {
            return RunHistory(args_.positional, args_.options, out_, err_);
        }
        return usage(QStringLiteral("unknown command %1").arg(name_));
    }

private:
    int usage(const QString& message) {
        err_ << kProgram << ": " << message.toStdString() << "\n"
             << "Try '" << kProgram << " " << name_.toStdString() << " --help'.\n";
        return ExitUsage;
    }

    int refused(const QString& message) {
        err_ << kProgram << ": " << message.toStdString() << "\n";
        return ExitRefused;
    }

    // The window's message, then any line the session adds for the shell (a missing device).
    int linkFailure(const std::string& message) {
        std::istringstream lines(message);
        for (std::string line; std::getline(lines, line);) {
            err_ << kProgram << ": " << line << "\n";
        }
        return ExitLinkFailure;
    }

    bool quiet() const { return args_.has(QStringLiteral("--quiet")); }

    bool positionalCount(int count, int& code) {
        if (args_.positional.size() != count) {
            code = usage(QStringLiteral("%1 expects %2 argument%3, %4 given")
                             .arg(name_)
                             .arg(count)
                             .arg(count == 1 ? "" : "s")
                             .arg(args_.positional.size()));
            return false;
        }
        return true;
    }

    // The form --format names for "-" (nothing: the contents tell it); false with the usage
    // error when it names none of rmn, json, csv. Show's --format is the form it prints.
    bool streamForm(std::optional<DocumentForm>& form, int& code) {
        form.reset();
        if (name_ == QLatin1String("show") || !args_.has(QStringLiteral("--format"))) {
            return true;
        }
        form = FormOfName(args_.value(QStringLiteral("--format")));
        if (!form || *form == DocumentForm::Table) {
            code = usage(QStringLiteral("--format: %1 is not one of rmn, json, csv")
                             .arg(args_.value(QStringLiteral("--format"))));
            return false;
        }
        return true;
    }

    // A configuration file in the form of its extension ("-": standard input); refusals
    // reported.
    std::optional<Configuration> load(const QString& path, int& code) {
        std::optional<DocumentForm> form = FormOfPath(path);
        if (IsStandardStream(path) && !streamForm(form, code)) {
            return std::nullopt;
        }
        if (!form && !IsStandardStream(path)) {
            code = usage(QStringLiteral("%1: the form of a file comes from its extension, "
                                        ".rmn, .json or .csv")
                             .arg(path));
            return std::nullopt;
        }
        const LoadedDocument loaded = LoadDocument(path, form);
        if (!loaded.parse.error.empty()) {
            const QString error = QString::fromStdString(loaded.parse.error);
            code = refused(loaded.named ? error : QStringLiteral("%1: %2").arg(path, error));
            return std::nullopt;
        }
        if (!loaded.parse.problems.empty()) {
            reportProblems(path, loaded.parse.problems);
            code = ExitRefused;
            return std::nullopt;
        }
        return loaded.parse.config;
    }

    void reportProblems(const QString& path, const std::vector<FieldProblem>& problems) {
        for (const auto& problem : problems) {
            err_ << path.toStdString() << ": " << DescribeProblem(problem) << "\n";
        }
        err_ << kProgram << ": " << path.toStdString() << " refused, " << problems.size()
             << (problems.size() == 1 ? " field" : " fields") << " named above\n";
    }

    // The form of an output: --format, else the extension of -o, else `fallback`.
    std::optional<DocumentForm> outputForm(bool tableAllowed, DocumentForm fallback, int& code) {
        if (args_.has(QStringLiteral("--format"))) {
            const auto form = FormOfName(args_.value(QStringLiteral("--format")));
            if (!form || (*form == DocumentForm::Table && !tableAllowed)) {
                code = usage(QStringLiteral("--format: %1 is not one of %2")
                                 .arg(args_.value(QStringLiteral("--format")),
                                      tableAllowed ? "json, csv, table" : "rmn, json, csv"));
                return std::nullopt;
            }
            return form;
        }
        if (args_.has(QStringLiteral("-o")) &&
            !IsStandardStream(args_.value(QStringLiteral("-o")))) {
            const auto form = FormOfPath(args_.value(QStringLiteral("-o")));
            if (!form) {
                code = usage(QStringLiteral("-o %1: the form of a file comes from its "
                                            "extension, .rmn, .json or .csv (or give --format)")
                                 .arg(args_.value(QStringLiteral("-o"))));
                return std::nullopt;
            }
            return form;
        }
        return fallback;
    }

    int deliver(const Configuration& config, DocumentForm form) {
        const bool toFile = args_.has(QStringLiteral("-o"));
        return save(toFile ? args_.value(QStringLiteral("-o")) : QStringLiteral("-"),
                    RenderDocument(config, form));
    }

    // The text into the file, or onto standard output for "-".
    int save(const QString& path, const std::string& text) {
        if (IsStandardStream(path)) {
            out_ << text;
            out_.flush();
            return ExitSuccess;
        }
        const QString error = SaveText(path, text);
        return error.isEmpty() ? ExitSuccess : refused(error);
    }

    int show() {
        int code = ExitSuccess;
        if (!positionalCount(1, code)) {
            return code;
        }
        const auto form = outputForm(true, DocumentForm::Table, code);
        if (!form) {
            return code;
        }
        const auto config = load(args_.positional[0], code);
        if (!config) {
            return code;
        }
        out_ << RenderDocument(*config, *form);
        return ExitSuccess;
    }

    int convert() {
        int code = ExitSuccess;
        if (!positionalCount(2, code)) {
            return code;
        }
        const QString source = args_.positional[0];
        const QString target = args_.positional[1];
        std::optional<DocumentForm> form = FormOfPath(target);
        if (IsStandardStream(target) && !streamForm(form, code)) {
            return code;
        }
        if (!form) {
            return usage(IsStandardStream(target)
                             ? QStringLiteral("convert to -: give its form with --format")
                             : QStringLiteral("%1: the form of a file comes from its extension, "
                                              ".rmn, .json or .csv")
                                   .arg(target));
        }
        if (args_.has(QStringLiteral("--format")) && !IsStandardStream(source) &&
            !IsStandardStream(target)) {
            return usage(QStringLiteral("--format names the form of -, and neither is -"));
        }
        const auto config = load(source, code);
        if (!config) {
            return code;
        }
        return save(target, RenderDocument(*config, *form));
    }

    int defaults() {
        int code = ExitSuccess;
        if (!positionalCount(0, code)) {
            return code;
        }
        if (!args_.has(QStringLiteral("--band"))) {
            return usage(QStringLiteral("defaults needs --band N"));
        }
        bool ok = false;
        const int band = args_.value(QStringLiteral("--band")).toInt(&ok);
        if (!ok || !IsSupportedBand(band)) {
            return refused(QStringLiteral("--band %1: the band is a number from 1 to 8")
                               .arg(args_.value(QStringLiteral("--band"))));
        }
        const auto form = outputForm(false, DocumentForm::Json, code);
        if (!form) {
            return code;
        }
        return deliver(DefaultConfiguration(band), *form);
    }

    // The link options; false (with the usage error in `code`) when they are wrong.
    bool linkTarget(LinkTarget& target, int& code) {
        const bool port = args_.has(QStringLiteral("--port"));
        const bool device = args_.has(QStringLiteral("--device"));
        const bool simulator = args_.has(QStringLiteral("--simulator"));
        if (int(port) + int(device) + int(simulator) > 1) {
            code = usage(QStringLiteral("give one of --port, --device and --simulator"));
            return false;
        }
        target.given = port || device || simulator;
        target.trace = args_.has(QStringLiteral("--trace"));
        if (args_.has(QStringLiteral("--simulator-fault"))) {
            if (!simulator) {
                code = usage(QStringLiteral("--simulator-fault needs --simulator"));
                return false;
            }
            target.simulatorFault = args_.value(QStringLiteral("--simulator-fault"));
            if (!ModemSimulator::faultFromName(target.simulatorFault)) {
                code = usage(QStringLiteral("--simulator-fault=%1: the faults are %2")
                                 .arg(target.simulatorFault,
                                      ModemSimulator::faultNames().join(QStringLiteral(", "))));
                return false;
            }
        }
        if (!remoteTarget(target, code)) {
            return false;
        }
        if (args_.has(QStringLiteral("--simulator-distant"))) {
            if (!simulator) {
                code = usage(QStringLiteral("--simulator-distant needs --simulator"));
                return false;
            }
            target.simulatorDistant = args_.value(QStringLiteral("--simulator-distant"));
            QString error;
            if (!qz4tsim::ParseDistantModem(target.simulatorDistant, &error)) {
                code = usage(QStringLiteral("--simulator-distant=%1: %2")
                                 .arg(target.simulatorDistant, error));
                return false;
            }
        }
        if (port) {
            bool ok = false;
            target.kind = LinkTarget::Kind::Port;
            target.port = args_.value(QStringLiteral("--port")).toInt(&ok);
            if (!ok || target.port < 1 || target.port > 16) {
                code = usage(QStringLiteral("--port %1: the port is a number from 1 to 16")
                                 .arg(args_.value(QStringLiteral("--port"))));
                return false;
            }
        } else if (device) {
            target.kind = LinkTarget::Kind::Device;
            target.device = args_.value(QStringLiteral("--device"));
            if (target.device.isEmpty()) {
                code = usage(QStringLiteral("--device needs a path"));
                return false;
            }
        } else if (simulator) {
            target.kind = LinkTarget::Kind::Simulator;
            const QString band = args_.value(QStringLiteral("--simulator"));
            if (!band.isEmpty()) {
                bool ok = false;
                target.simulatorBand = band.toInt(&ok);
                if (!ok || !IsSupportedBand(target.simulatorBand)) {
                    code = usage(QStringLiteral("--simulator=%1: the band is a number from 1 to 8")
                                     .arg(band));
                    return false;
                }
            }
        }
        return true;
    }

    // --remote and its companions; the checks and messages of the address dialog's OK.
    bool remoteTarget(LinkTarget& target, int& code) {
        const bool remote = args_.has(QStringLiteral("--remote"));
        for (const char* companion : {"--system", "--digi", "--pwsavoff"}) {
            if (!remote && args_.has(QLatin1String(companion))) {
                code = usage(QStringLiteral("%1 belongs to --remote").arg(companion));
                return false;
            }
        }
        if (!remote) {
            return true;
        }
        if (!args_.has(QStringLiteral("--system"))) {
            code = usage(QStringLiteral("--remote needs --system"));
            return false;
        }
        target.remote = true;
        target.remoteTarget = args_.value(QStringLiteral("--remote")).toStdString();
        target.remoteSystem = args_.value(QStringLiteral("--system")).toStdString();
        target.remoteDigi = args_.value(QStringLiteral("--digi")).toStdString();
        target.remotePwSavOff = args_.has(QStringLiteral("--pwsavoff"))
                                    ? args_.value(QStringLiteral("--pwsavoff")).toStdString()
                                    : std::string("0");
        const RemoteEntryCheck check = CheckRemoteEntries(
            target.remoteSystem, target.remoteDigi, target.remoteTarget, target.remotePwSavOff);
        if (check.failed != RemoteBox::None) {
            const char* option = "--system";
            std::string value = target.remoteSystem;
            if (check.failed == RemoteBox::Target) {
                option = "--remote";
                value = target.remoteTarget;
            } else if (check.failed == RemoteBox::PwSavOff) {
                option = "--pwsavoff";
                value = target.remotePwSavOff;
            } else if (check.failed == RemoteBox::Digi) {
                option = "--digi";
                value = target.remoteDigi;
            }
            code = refused(QStringLiteral("%1 %2: %3")
                               .arg(QLatin1String(option), QString::fromStdString(value),
                                    QString::fromStdString(check.message)));
            return false;
        }
        target.digiBlock = check.digiBlock;
        return true;
    }

    std::unique_ptr<ModemSession> openSession(const LinkTarget& target, int& code) {
        std::string message;
        std::unique_ptr<ModemSession> session =
            sessions_ ? sessions_(target, err_, message) : nullptr;
        if (!session) {
            code = linkFailure(message.empty() ? "the link is not available" : message);
        }
        return session;
    }

    int read() {
        int code = ExitSuccess;
        LinkTarget target;
        if (!positionalCount(0, code) || !linkTarget(target, code)) {
            return code;
        }
        const auto form = outputForm(false, DocumentForm::Json, code);
        if (!form) {
            return code;
        }
        auto session = openSession(target, code);
        if (!session) {
            return code;
        }
        Configuration config;
        std::string message;
        if (!session->read(config, message)) {
            return linkFailure(message);
        }
        if (target.kind == LinkTarget::Kind::Port) {
            config.port = target.port;
        }
        return deliver(config, *form);
    }

    int write() {
        int code = ExitSuccess;
        LinkTarget target;
        if (!positionalCount(1, code) || !linkTarget(target, code)) {
            return code;
        }
        const QString path = args_.positional[0];
        const auto config = load(path, code);
        if (!config) {
            return code;
        }
        if (!target.given) {
            target.port = config->port; // the window writes to the port a file names, too
        }
        const auto problems = CheckConfiguration(*config);
        if (!problems.empty()) {
            reportProblems(path, problems);
            return ExitRefused;
        }
        if (args_.has(QStringLiteral("--dry-run"))) {
            if (!quiet()) {
                out_ << path.toStdString() << ": every field passes the checks; nothing written\n";
            }
            return ExitSuccess;
        }
        auto session = openSession(target, code);
        if (!session) {
            return code;
        }
        std::string message;
        const Configuration sent = WriteForm(*config);
        if (!session->write(sent, message)) {
            return linkFailure(message);
        }
        if (!quiet()) {
            out_ << message << "\n";
        }
        if (args_.has(QStringLiteral("--verify"))) {
            return VerifyWrite(*session, sent, out_, err_);
        }
        return ExitSuccess;
    }

    int diff() {
        int code = ExitSuccess;
        LinkTarget target;
        if (!positionalCount(2, code) || !linkTarget(target, code)) {
            return code;
        }
        const bool firstModem = args_.positional[0] == kModem;
        const bool secondModem = args_.positional[1] == kModem;
        if (firstModem && secondModem) {
            return usage(QStringLiteral("diff compares the modem with a file, not with itself"));
        }
        if (IsStandardStream(args_.positional[0]) && IsStandardStream(args_.positional[1])) {
            return usage(QStringLiteral("diff reads standard input once, for one of A and B"));
        }
        std::array<Configuration, 2> sides;
        for (int i = 0; i < 2; ++i) {
            if (args_.positional[i] == kModem) {
                continue;
            }
            const auto config = load(args_.positional[i], code);
            if (!config) {
                return code;
            }
            // Against the modem a file stands for what write would send.
            sides[static_cast<std::size_t>(i)] =
                firstModem || secondModem ? WriteForm(*config) : *config;
        }
        if (firstModem || secondModem) {
            if (!target.given) {
                target.port = sides[firstModem ? 1 : 0].port;
            }
            auto session = openSession(target, code);
            if (!session) {
                return code;
            }
            std::string message;
            Configuration& modem = sides[firstModem ? 0 : 1];
            if (!session->read(modem, message)) {
                return linkFailure(message);
            }
        }
        const auto differences = Differences(sides[0], sides[1], !firstModem && !secondModem);
        for (const auto& d : differences) {
            out_ << DifferenceLine(d) << "\n";
        }
        return differences.empty() ? ExitSuccess : ExitDifferences;
    }

    int ports() {
        int code = ExitSuccess;
        if (!positionalCount(0, code)) {
            return code;
        }
        const QList<SerialDeviceInfo> devices = PortMap::detectedDevices();
        for (int number = PortMap::kFirstPort; number <= PortMap::kLastPort; ++number) {
            const QString path = PortMap::devicePath(number);
            const SerialDeviceInfo* device = PortMap::findDetected(devices, path);
            QStringList parts;
            if (device) {
                for (const QString& part :
                     {device->description, device->manufacturer, device->serialNumber}) {
                    if (!part.isEmpty()) {
                        parts << part;
                    }
                }
            }
            out_ << "COM " << number << "\t" << path.toStdString() << "\t"
                 << parts.join(QStringLiteral(", ")).toStdString() << "\n";
        }
        return ExitSuccess;
    }

    QString name_;
    const Arguments& args_;
    std::ostream& out_;
    std::ostream& err_;
    const SessionFactory& sessions_;
};

} // namespace

int RunCli(const QStringList& arguments, std::ostream& out, std::ostream& err,
           const SessionFactory& sessions) {
    QStringList words = arguments.mid(1);
    const bool leadingQuiet = !words.isEmpty() && IsQuietOption(words.front());
    if (leadingQuiet) {
        words.removeFirst();
    }
    if (words.isEmpty()) {
        PrintMainHelp(err);
        return ExitUsage;
    }
    const QString& first = words.front();
    if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
        first == QLatin1String("help")) {
        if (words.size() > 1) {
            if (const CommandInfo* command = FindCommand(words[1])) {
                PrintCommandHelp(out, *command);
                return ExitSuccess;
            }
        }
        PrintMainHelp(out);
        return ExitSuccess;
    }
    if (first == QLatin1String("--version")) {
        out << kProgram << " " << CliVersion() << "\n";
        return ExitSuccess;
    }
    const CommandInfo* command = FindCommand(first);
    if (!command) {
        err << kProgram << ": unknown command " << first.toStdString()
            << DidYouMean(first, CommandNames()).toStdString() << "\n"
            << "Try '" << kProgram << " --help'.\n";
        return ExitUsage;
    }
    const QStringList rest = words.mid(1);
    if (rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h"))) {
        PrintCommandHelp(out, *command);
        return ExitSuccess;
    }
    Arguments parsed;
    if (leadingQuiet) {
        parsed.options.insert(QStringLiteral("--quiet"), QString());
    }
    QString error;
    if (!ParseArguments(first, rest, parsed, error)) {
        err << kProgram << ": " << error.toStdString() << "\n"
            << "Try '" << kProgram << " " << first.toStdString() << " --help'.\n";
        return ExitUsage;
    }
    return Command(first, parsed, out, err, sessions).run();
}
