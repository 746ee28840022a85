#include "cli/Cli.h"

#include "Version.h"
#include "cli/CliCommands.h"
#include "cli/CliFiles.h"
#include "cli/CliHistory.h"
#include "cli/CliLinkTest.h"
#include "cli/CliSheet.h"
#include "cli/CliSuggest.h"
#include "cli/CliSurvey.h"
#include "cli/CliVerify.h"
#include "cli/ProvisionCommand.h"
#include "core/compare/ConfigCompare.h"
#include "core/editor/ConfigChecks.h"
#include "core/files/ConfigDocument.h"
#include "core/linktest/LinkTestFrames.h"
#include "core/model/Bands.h"
#include "core/model/ChannelTable.h"
#include "core/remote/RemoteEntries.h"
#include "link/files/FileStore.h"
#include "link/port/PortMap.h"
#include "link/port/TextBytes.h"

#include <QMap>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>

#include <optional>
#include <sstream>
#include <vector>

using namespace qz4t;

const char* CliVersion() {
    return qz4t::kVersion;
}

namespace {

constexpr const char* kProgram = kCliProgram;
const QString kModem = QStringLiteral("modem");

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
        if (name_ == QLatin1String("link-test")) {
            return linkTest();
        }
        if (name_ == QLatin1String("provision")) {
            return RunProvisionCommand(args_.positional, args_.options,
                                       args_.repeated.value(QStringLiteral("--device")), out_,
                                       err_);
        }
        if (name_ == QLatin1String("report")) {
            return RunReportCommand(args_.positional, args_.options, out_, err_);
        }
        if (name_ == QLatin1String("survey")) {
            return survey();
        }
        if (name_ == QLatin1String("sheet")) {
            return RunSheetCommand(args_, out_, err_, sessionOpener());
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
            return usage(QStringLiteral("--band %1: the band is a number from 1 to 8")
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
        for (const char* option : {"--simulator-fault", "--simulator-distant"}) {
            if (args_.has(QLatin1String(option)) && !simulator) {
                code = usage(QStringLiteral("%1 needs --simulator").arg(QLatin1String(option)));
                return false;
            }
        }
        if (!remoteTarget(target, code)) {
            return false;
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
            target.simulator =
                SimulatorRequestOf(args_.value(QStringLiteral("--simulator")),
                                   args_.value(QStringLiteral("--simulator-fault")),
                                   args_.repeated.value(QStringLiteral("--simulator-distant")));
            if (!target.simulator.error.isEmpty()) {
                code = usage(target.simulator.error);
                return false;
            }
        }
        return true;
    }

    // --remote and its companions; the checks and messages of the address dialog's OK.
    bool remoteTarget(LinkTarget& target, int& code) {
        if (name_ == QLatin1String("survey")) {
            return true; // its address options are its own
        }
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

    int survey() {
        int code = ExitSuccess;
        LinkTarget target;
        SurveyPlan plan;
        if (!positionalCount(0, code) || !linkTarget(target, code) ||
            !PlanSurvey(args_, plan, err_, code)) {
            return code;
        }
        auto session = openSession(target, code);
        if (!session) {
            return code;
        }
        return RunSurvey(*session, plan, out_, err_);
    }

    // Opens a session on the link options of the command line (sheet's "modem").
    SheetSessionOpener sessionOpener() {
        return [this](LinkTarget& target, int& code) -> std::unique_ptr<ModemSession> {
            if (!linkTarget(target, code)) {
                return nullptr;
            }
            return openSession(target, code);
        };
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
        const int delivered = deliver(config, *form);
        return delivered == ExitSuccess && session->historyFailed() ? int(ExitRefused) : delivered;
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
        const int verified = args_.has(QStringLiteral("--verify"))
                                 ? VerifyWrite(*session, sent, out_, err_)
                                 : int(ExitSuccess);
        // The modem holds it, but the history does not say so: told, and in the exit code.
        return verified == ExitSuccess && session->historyFailed() ? int(ExitRefused) : verified;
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
            sides[static_cast<std::size_t>(i)] = *config;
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
        // Against the modem a file stands for what write would send; two files compare as
        // they are, their ports included.
        CompareOptions options;
        options.comparePort = !firstModem && !secondModem;
        options.first = secondModem ? Taken::AsWritten : Taken::AsGiven;
        options.second = firstModem ? Taken::AsWritten : Taken::AsGiven;
        const Comparison comparison = CompareConfigurations(sides[0], sides[1], options);
        out_ << DifferenceLines(comparison);
        return comparison.same() ? ExitSuccess : ExitDifferences;
    }

    // A whole number in `low`..`high` given with `option`; false (with the refusal in `code`)
    // when it is not one.
    bool rangedNumber(const char* option, int low, int high, int& number, int& code) {
        const QString text = args_.value(QLatin1String(option));
        bool ok = false;
        number = text.toInt(&ok);
        if (!ok || number < low || number > high) {
            code = refused(QStringLiteral("%1 %2: a number from %3 to %4")
                               .arg(option, text)
                               .arg(low)
                               .arg(high));
            return false;
        }
        return true;
    }

    // The frames of the window's Step 2 to a distant modem; the figures Step 2 shows.
    int linkTest() {
        constexpr int kMaxFrames = 1000;
        int code = ExitSuccess;
        LinkTarget target;
        if (!positionalCount(1, code) || !linkTarget(target, code)) {
            return code;
        }
        const QString address = args_.positional[0];
        const auto value = AddressValue(address.toStdString());
        if (!value) {
            return refused(
                QStringLiteral("%1: %2").arg(address, Text(LinkTestText::AddressRefused)));
        }
        int frames = 10;
        if (args_.has(QStringLiteral("--frames")) &&
            !rangedNumber("--frames", 1, kMaxFrames, frames, code)) {
            return code;
        }
        int channel = 0;
        if (args_.has(QStringLiteral("--interval-from-channel")) &&
            !rangedNumber("--interval-from-channel", 1, kChannelCount, channel, code)) {
            return code;
        }
        std::optional<double> maxLoss;
        if (args_.has(QStringLiteral("--max-loss"))) {
            bool ok = false;
            maxLoss = args_.value(QStringLiteral("--max-loss")).toDouble(&ok);
            if (!ok || *maxLoss < 0 || *maxLoss > 100) {
                return refused(QStringLiteral("--max-loss %1: a percentage from 0 to 100")
                                   .arg(args_.value(QStringLiteral("--max-loss"))));
            }
        }
        auto session = openSession(target, code);
        if (!session) {
            return code;
        }
        std::string message;
        Configuration config;
        if (channel > 0 && !session->read(config, message)) {
            return linkFailure(message);
        }
        const LinkTestOrder order =
            LinkTestOrderOf(*value, frames, channel > 0 ? &config : nullptr, channel);
        LinkTestFigures figures;
        if (!session->linkTest(order, figures, message)) {
            return linkFailure(message);
        }
        PrintLinkTestFigures(out_, order, figures, args_.has(QStringLiteral("--json")));
        if (figures.interrupted) {
            return ExitInterrupted;
        }
        const std::optional<double> lost = figures.statistics.lostPercent();
        if (maxLoss && lost && *lost > *maxLoss) {
            err_ << kProgram << ": " << PercentText(lost) << " of the frames lost, more than "
                 << args_.value(QStringLiteral("--max-loss")).toStdString() << " %\n";
            return ExitLinkTestLoss;
        }
        return ExitSuccess;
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
    if (!command && first.startsWith(QLatin1Char('-'))) {
        const QStringList options{QStringLiteral("--help"), QStringLiteral("--version"),
                                  QStringLiteral("--quiet")};
        err << kProgram << ": unknown option " << first.toStdString()
            << DidYouMean(first, options).toStdString() << "\n"
            << "Try '" << kProgram << " --help'.\n";
        return ExitUsage;
    }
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
    // An output that no file may be written to is refused before anything else is done (a
    // read would have taken the modem's time for nothing).
    const QString output = parsed.value(QStringLiteral("-o"));
    if (parsed.has(QStringLiteral("-o")) && !IsStandardStream(output)) {
        const QString refusal = FileStore::notAFileReason(output);
        if (!refusal.isEmpty()) {
            err << kProgram << ": " << refusal.toStdString() << "\n";
            return ExitRefused;
        }
    }
    const int code = Command(first, parsed, out, err, sessions).run();
    // What could not be written to standard output (a full disk, a closed pipe) is a failure:
    // the results did not arrive.
    if (!out.flush()) {
        err << kProgram << ": standard output could not be written (" << std::strerror(errno)
            << ")\n";
        return code == ExitSuccess || code == ExitDifferences ? int(ExitRefused) : code;
    }
    return code;
}
