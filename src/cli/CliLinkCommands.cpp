/*
 * The commands survey, read, write, diff, link-test and ports, each a function on a shared
 * CommandContext. Those that talk to a modem follow one path: check the arguments, find the
 * target, open a session, exchange data, print the result. A step that fails either leaves its
 * exit code in `code`, which the command returns at once, or gives a message that goes to
 * linkFailure(). Options and files are checked before a session is opened, so a mistake in them
 * ends the command without touching the modem.
 */
#include "cli/CliCommandContext.h"

#include "cli/CliLinkTest.h"
#include "cli/CliSurvey.h"
#include "cli/CliVerify.h"
#include "core/compare/ConfigCompare.h"
#include "core/editor/ConfigChecks.h"
#include "core/linktest/LinkTestFrames.h"
#include "core/model/ChannelTable.h"
#include "link/port/PortMap.h"
#include "link/port/TextBytes.h"

#include <array>
#include <optional>
#include <string>

using namespace qz4t;

namespace {

constexpr const char* kProgram = kCliProgram;
const QString kModem = QStringLiteral("modem");

// A whole number in `low`..`high` given with `option`; false (with the refusal in `code`)
// when it is not one.
bool RangedNumber(CommandContext& command, const char* option, int low, int high, int& number,
                  int& code) {
    // `number` is overwritten even when the text is refused (0 if it is no number at all), so a
    // caller may use it only after true.
    const QString text = command.args.value(QLatin1String(option));
    bool ok = false;
    number = text.toInt(&ok);
    if (!ok || number < low || number > high) {
        code = command.refused(
            QStringLiteral("%1 %2: a number from %3 to %4").arg(option, text).arg(low).arg(high));
        return false;
    }
    return true;
}

// What link-test's options ask for beyond the address.
struct LinkTestOptions {
    int frames = 10;
    int channel = 0; // 0: the frames' interval is not taken from a channel
    // Empty means no limit: the loss is printed but does not change the exit code.
    std::optional<double> maxLoss;
};

// False (with the refusal in `code`) when one of the options is not a number it may be.
bool ReadLinkTestOptions(CommandContext& command, LinkTestOptions& options, int& code) {
    constexpr int kMaxFrames = 1000;
    // An option not given keeps its default from LinkTestOptions, so RangedNumber is asked only
    // for those present.
    if (command.args.has(QStringLiteral("--frames")) &&
        !RangedNumber(command, "--frames", 1, kMaxFrames, options.frames, code)) {
        return false;
    }
    if (command.args.has(QStringLiteral("--interval-from-channel")) &&
        !RangedNumber(command, "--interval-from-channel", 1, kChannelCount, options.channel,
                      code)) {
        return false;
    }
    if (command.args.has(QStringLiteral("--max-loss"))) {
        bool ok = false;
        options.maxLoss = command.args.value(QStringLiteral("--max-loss")).toDouble(&ok);
        // Both ends are allowed. With 0, a single lost frame is enough for the loss exit code.
        if (!ok || *options.maxLoss < 0 || *options.maxLoss > 100) {
            code = command.refused(QStringLiteral("--max-loss %1: a percentage from 0 to 100")
                                       .arg(command.args.value(QStringLiteral("--max-loss"))));
            return false;
        }
    }
    return true;
}

} // namespace

// The conditions run from left to right and stop at the first that fails, with its exit code in
// `code`. The plan is complete before the session opens.
int RunSurveyCommand(CommandContext& command) {
    int code = ExitSuccess;
    LinkTarget target;
    SurveyPlan plan;
    if (!command.positionalCount(0, code) || !command.linkTarget(target, code) ||
        !PlanSurvey(command.args, plan, command.err, code)) {
        return code;
    }
    auto session = command.openSession(target, code);
    if (!session) {
        return code;
    }
    return RunSurvey(*session, plan, command.out, command.err);
}

int RunRead(CommandContext& command) {
    int code = ExitSuccess;
    LinkTarget target;
    if (!command.positionalCount(0, code) || !command.linkTarget(target, code)) {
        return code;
    }
    // The form is settled before the modem is read, so a wrong output option does not cost a whole
    // transfer.
    const auto form = command.outputForm(false, DocumentForm::Json, code);
    if (!form) {
        return code;
    }
    auto session = command.openSession(target, code);
    if (!session) {
        return code;
    }
    Configuration config;
    std::string message;
    if (!session->read(config, message)) {
        return command.linkFailure(message);
    }
    // For a target given as a port, the document names the port it was read through. For other
    // kinds of target the port in `config` stays as read() left it.
    if (target.kind == LinkTarget::Kind::Port) {
        config.port = target.port;
    }
    const int delivered = command.deliver(config, *form);
    // The configuration is delivered even when the history could not be kept; only the exit code
    // then tells of it. A failed delivery keeps its own code.
    return delivered == ExitSuccess && session->historyFailed() ? int(ExitRefused) : delivered;
}

// Loads the file, checks it, and only then opens the session, so a configuration with problems is
// never sent. With --dry-run the command stops after the checks.
int RunWrite(CommandContext& command) {
    int code = ExitSuccess;
    LinkTarget target;
    if (!command.positionalCount(1, code) || !command.linkTarget(target, code)) {
        return code;
    }
    const QString path = command.args.positional[0];
    const auto config = command.load(path, code);
    if (!config) {
        return code;
    }
    if (!target.given) {
        target.port = config->port; // the window writes to the port a file names, too
    }
    const auto problems = CheckConfiguration(*config);
    if (!problems.empty()) {
        command.reportProblems(path, problems);
        return ExitRefused;
    }
    // Placed after the checks and before openSession: a dry run reports the same problems as a
    // real one but needs no modem.
    if (command.args.has(QStringLiteral("--dry-run"))) {
        if (!command.quiet()) {
            command.out << path.toStdString()
                        << ": every field passes the checks; nothing written\n";
        }
        return ExitSuccess;
    }
    auto session = command.openSession(target, code);
    if (!session) {
        return code;
    }
    std::string message;
    // One copy serves both the write and the verification, so --verify compares the modem with
    // what was sent, not with the fields as they stand in the file.
    const Configuration sent = WriteForm(*config);
    if (!session->write(sent, message)) {
        return command.linkFailure(message);
    }
    // On success `message` holds the text to show; on failure the same variable went to
    // linkFailure() above.
    if (!command.quiet()) {
        command.out << message << "\n";
    }
    const int verified = command.args.has(QStringLiteral("--verify"))
                             ? VerifyWrite(*session, sent, command.out, command.err)
                             : int(ExitSuccess);
    // The modem holds it, but the history does not say so: told, and in the exit code.
    return verified == ExitSuccess && session->historyFailed() ? int(ExitRefused) : verified;
}

// Compares two files, or a file with the modem, and tells the result in the exit code as well:
// ExitSuccess when nothing differs, ExitDifferences otherwise.
int RunDiff(CommandContext& command) {
    int code = ExitSuccess;
    LinkTarget target;
    if (!command.positionalCount(2, code) || !command.linkTarget(target, code)) {
        return code;
    }
    // The bare word "modem" always means the modem; a file of that name has to be given as
    // "./modem".
    const bool firstModem = command.args.positional[0] == kModem;
    const bool secondModem = command.args.positional[1] == kModem;
    if (firstModem && secondModem) {
        return command.usage(
            QStringLiteral("diff compares the modem with a file, not with itself"));
    }
    // The first load would use up standard input and leave nothing for the second.
    if (IsStandardStream(command.args.positional[0]) &&
        IsStandardStream(command.args.positional[1])) {
        return command.usage(QStringLiteral("diff reads standard input once, for one of A and B"));
    }
    std::array<Configuration, 2> sides;
    // Files are loaded before any session: a bad file ends the command early, and the modem's port
    // may have to come from the file. The modem's side stays at its default until it is read
    // below.
    for (int i = 0; i < 2; ++i) {
        if (command.args.positional[i] == kModem) {
            continue;
        }
        const auto config = command.load(command.args.positional[i], code);
        if (!config) {
            return code;
        }
        sides[static_cast<std::size_t>(i)] = *config;
    }
    if (firstModem || secondModem) {
        if (!target.given) {
            // The index picks the file's side. In "diff modem a.json" that is side 1, so a port 3
            // in a.json means the modem on port 3 is read.
            target.port = sides[firstModem ? 1 : 0].port;
        }
        auto session = command.openSession(target, code);
        if (!session) {
            return code;
        }
        std::string message;
        Configuration& modem = sides[firstModem ? 0 : 1];
        if (!session->read(modem, message)) {
            return command.linkFailure(message);
        }
    }
    // Against the modem a file stands for what write would send; two files compare as
    // they are, their ports included.
    CompareOptions options;
    // In "diff modem a.json" the modem is side 0 and taken as given, a.json is side 1 and taken as
    // written, and the ports are left out. With two files both are taken as given.
    options.comparePort = !firstModem && !secondModem;
    options.first = secondModem ? Taken::AsWritten : Taken::AsGiven;
    options.second = firstModem ? Taken::AsWritten : Taken::AsGiven;
    const Comparison comparison = CompareConfigurations(sides[0], sides[1], options);
    command.out << DifferenceLines(comparison);
    return comparison.same() ? ExitSuccess : ExitDifferences;
}

// The frames of the window's Step 2 to a distant modem; the figures Step 2 shows.
int RunLinkTestCommand(CommandContext& command) {
    int code = ExitSuccess;
    LinkTarget target;
    if (!command.positionalCount(1, code) || !command.linkTarget(target, code)) {
        return code;
    }
    const QString address = command.args.positional[0];
    // The address is checked before the options and the session, so a mistyped one is refused
    // without a frame being sent.
    const auto value = AddressValue(address.toStdString());
    if (!value) {
        return command.refused(
            QStringLiteral("%1: %2").arg(address, Text(LinkTestText::AddressRefused)));
    }
    LinkTestOptions options;
    if (!ReadLinkTestOptions(command, options, code)) {
        return code;
    }
    auto session = command.openSession(target, code);
    if (!session) {
        return code;
    }
    std::string message;
    Configuration config;
    const int channel = options.channel;
    // The modem's configuration is needed only for the values of a chosen channel. Without one
    // this read is skipped, and the order below gets a null pointer instead of the unread
    // `config`.
    if (channel > 0 && !session->read(config, message)) {
        return command.linkFailure(message);
    }
    const LinkTestOrder order =
        LinkTestOrderOf(*value, options.frames, channel > 0 ? &config : nullptr, channel);
    LinkTestFigures figures;
    if (!session->linkTest(order, figures, message)) {
        return command.linkFailure(message);
    }
    // Printed before the result is judged, so an interrupted test or one with too much loss still
    // shows its figures.
    PrintLinkTestFigures(command.out, order, figures, command.args.has(QStringLiteral("--json")));
    if (figures.interrupted) {
        return ExitInterrupted;
    }
    const std::optional<double> lost = figures.statistics.lostPercent();
    // Only a loss above the limit counts: 5 % lost passes "--max-loss 5". A test that has no loss
    // figure passes as well. An interrupted test has already returned and is not measured against
    // the limit.
    if (options.maxLoss && lost && *lost > *options.maxLoss) {
        command.err << kProgram << ": " << PercentText(lost) << " of the frames lost, more than "
                    << command.args.value(QStringLiteral("--max-loss")).toStdString() << " %\n";
        return ExitLinkTestLoss;
    }
    return ExitSuccess;
}

// Prints a line for each port number in PortMap's range, whether a device was found there or not.
// Without one the last column is empty, but its tab remains, so scripts find the same three
// columns.
int RunPorts(CommandContext& command) {
    int code = ExitSuccess;
    if (!command.positionalCount(0, code)) {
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
                // Empty texts are dropped before joining, so that no stray ", " appears.
                if (!part.isEmpty()) {
                    parts << part;
                }
            }
        }
        command.out << "COM " << number << "\t" << path.toStdString() << "\t"
                    << parts.join(QStringLiteral(", ")).toStdString() << "\n";
    }
    return ExitSuccess;
}
