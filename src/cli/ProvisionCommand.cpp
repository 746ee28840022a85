/*
 * Carries out the commands that provision modems from a roster and that turn the audit log into a
 * report. Provisioning settles everything that can be refused first: ports and options, then the
 * template, the roster planned against it, and the log. After that it hands the settings, the
 * planned units and the earlier records to RunProvisioning. The helpers write their own message
 * and pass the exit code back through a reference, or return the reason as text for the caller to
 * report. Both commands read the log through the same line reader, with different rules for links
 * and for which units count.
 */
#include "cli/ProvisionCommand.h"

#include "cli/Cli.h"
#include "cli/CliFiles.h"
#include "cli/ProvisionRun.h"
#include "core/editor/ConfigChecks.h"
#include "core/linktest/LinkTestFrames.h"
#include "core/model/Bands.h"
#include "core/provision/Roster.h"
#include "link/files/FileStore.h"
#include "link/simulator/SimulatorMode.h"

#include <QFileInfo>

#include <iostream>
#include <set>
#include <unistd.h>

using namespace qz4t;

const char* const kProvisionSynopsis =
    "provision TEMPLATE --roster UNITS.csv [PORTS] [--log FILE] [OPTIONS]";

const char* const kProvisionHelp =
    "Writes one configuration per unit of a roster into the modems connected, one after the\n"
    "other. TEMPLATE is a configuration file (.rmn, .json, .csv); UNITS.csv has a header row\n"
    "\"Unit,COLUMN,...\" and one row per unit: its name, then the fields it sets. A column named\n"
    "like the CSV form (ItsAdr, SysCode, TarAdr ...) sets that field in every channel,\n"
    "Channel3.TarAdr in channel 3 only; an empty cell keeps the template's value. Every unit\n"
    "is checked with the editor's rules first; a refused row is named by unit, channel and\n"
    "column, and nothing is sent.\n"
    "For each unit, on each port: wait for a modem (the read request about once a second),\n"
    "write, verify (read back and compare), record in the audit log, then \"unit X done;\n"
    "connect the next modem\". A modem that holds its unit's configuration already is recorded\n"
    "as such and not written. Units the log shows done are skipped, so an interrupted run goes\n"
    "on with the first unit not done. Ctrl+C stops between exchanges (a write goes on to its\n"
    "end).\n\n"
    "Ports (one engine per port, side by side; a failure on one never stops the others):\n"
    "  --port LIST          port numbers 1..16, separated by commas: --port 1,2,3,4\n"
    "  --device PATH        a serial device; give it once per port\n"
    "  --simulator[=BAND]   a simulated modem on every port (COM 1 when no --port is given);\n"
    "                       a fresh one is connected after each unit\n"
    "  --simulator-fault=NAME, --simulator-distant=SETTINGS   as for read and write (the\n"
    "                       distant modem is address=2,system=1,echo when not given)\n"
    "  --trace              every exchange on standard error, each line headed by its port\n"
    "Options:\n"
    "  --roster FILE        the units (required)\n"
    "  --log FILE           the audit log, one JSON line per unit and attempt (default:\n"
    "                       provision-log.jsonl in the per-user data folder)\n"
    "  --link-test TARGET   after the verify, the window's link-test frames to the distant\n"
    "                       modem at address TARGET (1..255); the share lost and the round trip\n"
    "                       go into the log\n"
    "  --frames N           link-test frames per unit, 1..1000 (10 when not given)\n"
    "  --quiet              nothing on standard output (failures still on standard error)\n"
    "  --json               one JSON object per event on standard output\n"
    "Exit codes: 0 every unit done, 3 a refused template, roster or option, 4 a unit failed on\n"
    "the link, 5 a unit failed its verify, 130 interrupted.\n";

const char* const kReportSynopsis = "report LOG [-o FILE] [--format html|csv]";

const char* const kReportHelp =
    "Turns an audit log of provision into a handover report: one row per unit (its latest\n"
    "attempt, with the number of attempts), as a plain HTML page (the default) or CSV. Without\n"
    "-o the report is printed; with -o it goes to FILE in the form of its extension (.html,\n"
    ".htm, .csv) unless --format says otherwise.\n";

namespace {

constexpr const char* kProgram = "qz4t-cli";
constexpr int kMaxFrames = 1000;

// For a command line that is not understood: it points to the command's help and returns
// ExitUsage, so a caller can report and leave in one statement. Content that is understood but not
// accepted goes through Refused instead, with its own exit code.
int Usage(std::ostream& err, const char* command, const QString& message) {
    err << kProgram << ": " << message.toStdString() << "\n"
        << "Try '" << kProgram << " " << command << " --help'.\n";
    return ExitUsage;
}

int Refused(std::ostream& err, const QString& message) {
    err << kProgram << ": " << message.toStdString() << "\n";
    return ExitRefused;
}

// A roster of many thousand units takes a few hundred kilobytes.
constexpr qint64 kRosterLongest = qint64(16) << 20;
// A line of the audit log takes about a kilobyte; one far longer is no record.
constexpr qint64 kAuditLineLongest = qint64(1) << 20;

// The read is bounded by kRosterLongest, 16 << 20 = 16,777,216 bytes. When the path is not a file
// the failure is passed on alone; otherwise the path is put before it.
bool ReadRoster(const QString& path, std::string& text, QString& error) {
    const FileStore::Read read = FileStore::readInput(path, kRosterLongest);
    if (!read.ok()) {
        error = read.notAFile ? read.failure : path + QStringLiteral(": ") + read.failure;
        return false;
    }
    // The length is given explicitly, so a zero byte in the file does not cut the text short.
    text.assign(read.bytes.constData(), static_cast<std::size_t>(read.bytes.size()));
    return true;
}

// The audit log read line by line, each unit's latest record kept; lines that are not
// records named on `err` with `note` ("left out"). False with the reason when it cannot be
// read at all.
// With `only`, the lines of other units are passed over unread where their unit shows without
// parsing (a run needs only its roster's units; a log of many batches costs little).
bool ReadAuditLog(const QString& path, const char* note, std::vector<ReportRow>& rows,
                  std::ostream& err, QString& error, bool own = false,
                  const std::set<std::string>* only = nullptr) {
    ReportRowsBuilder builder;
    FileStore::Read read;
    const QString failure = FileStore::readLines(
        path, kAuditLineLongest,
        [&](const QByteArray& line, qint64 number) {
            // The view borrows the bytes of the line and is used only within this call.
            const std::string_view text(line.constData(), static_cast<std::size_t>(line.size()));
            if (only) {
                // A line is passed over only when its unit can be told and is not in the set. When
                // the unit cannot be told the line is parsed in full, so a damaged line is still
                // named, and a record found that way is kept whatever its unit.
                const std::optional<std::string> unit = AuditLineUnit(text);
                if (unit && only->count(*unit) == 0) {
                    return true;
                }
            }
            AuditLineParse parsed = ParseAuditLine(text);
            // Three cases: a record is added, a blank line is ignored without a word, and anything
            // else is named with its line number. A bad line does not end the read, so the records
            // after it still count.
            if (parsed.record) {
                builder.add(std::move(*parsed.record));
            } else if (!parsed.blank) {
                err << kProgram << ": " << path.toStdString() << ", line " << number << ": "
                    << parsed.error << " (" << note << ")\n";
            }
            return true;
        },
        own ? FileStore::Links::Refuse : FileStore::Links::Follow, &read);
    if (!failure.isEmpty()) {
        error = read.notAFile ? failure : path + QStringLiteral(": ") + failure;
        return false;
    }
    // The caller's rows are replaced only after the whole log was read; on failure they stay as
    // they were.
    rows = builder.take();
    return true;
}

// The ports of the options; false with the exit code when they are not understood.
bool PortsOf(const QMap<QString, QString>& options, const QStringList& devices,
             ProvisionSettings& settings, std::ostream& err, int& code) {
    // Devices and numbered ports exclude each other. With devices the function returns before the
    // port list is looked at; without them the list is used, for real ports or simulated ones.
    const bool simulator = options.contains(QStringLiteral("--simulator"));
    const bool ports = options.contains(QStringLiteral("--port"));
    if (!devices.isEmpty() && (ports || simulator)) {
        code =
            Usage(err, "provision", QStringLiteral("give --device, or --port (and --simulator)"));
        return false;
    }
    for (const QString& device : devices) {
        if (device.isEmpty()) {
            code = Usage(err, "provision", QStringLiteral("--device needs a path"));
            return false;
        }
        ProvisionPort port;
        port.kind = ProvisionPort::Kind::Device;
        // A device has no port number of its own, so it gets its place in the list: the first
        // --device is 1, the second 2. The numbers thus stay distinct and, with the limit below,
        // within 1 to 16.
        port.number = static_cast<int>(settings.ports.size()) + 1;
        port.device = device;
        settings.ports.push_back(port);
    }
    if (devices.size() > 16) {
        code = Usage(err, "provision", QStringLiteral("at most 16 devices"));
        return false;
    }
    if (!devices.isEmpty()) {
        return true;
    }
    // Without --port the list is the single port 1. The split keeps empty parts, so \"1,,2\" is
    // refused at its empty middle part instead of being read as two ports.
    const QStringList numbers = ports ? options.value(QStringLiteral("--port")).split(',')
                                      : QStringList{QStringLiteral("1")};
    for (const QString& text : numbers) {
        bool ok = false;
        ProvisionPort port;
        port.kind = simulator ? ProvisionPort::Kind::Simulator : ProvisionPort::Kind::Port;
        // Blanks around a number are accepted, so \"1, 2\" names ports 1 and 2.
        port.number = text.trimmed().toInt(&ok);
        if (!ok || port.number < 1 || port.number > 16) {
            code = Usage(err, "provision",
                         QStringLiteral("--port %1: each port is a number from 1 to 16")
                             .arg(options.value(QStringLiteral("--port"))));
            return false;
        }
        // Numbers are compared, not their text: \"1,01\" is refused as COM 1 given twice. Two
        // entries with one number would mean two engines on the same port.
        for (const ProvisionPort& other : settings.ports) {
            if (other.number == port.number) {
                code = Usage(err, "provision",
                             QStringLiteral("--port: COM %1 given twice").arg(port.number));
                return false;
            }
        }
        settings.ports.push_back(port);
    }
    return true;
}

// --link-test and --frames.
bool LinkTestOf(const QMap<QString, QString>& options, ProvisionSettings& settings,
                std::ostream& err, int& code) {
    // Without a link test the frame count would have no effect, so it is refused rather than
    // silently dropped.
    if (options.contains(QStringLiteral("--frames")) &&
        !options.contains(QStringLiteral("--link-test"))) {
        code = Usage(err, "provision", QStringLiteral("--frames belongs to --link-test"));
        return false;
    }
    if (options.contains(QStringLiteral("--link-test"))) {
        const QString target = options.value(QStringLiteral("--link-test"));
        // A target that is no valid address is reported with the link test's own wording and ends
        // in ExitRefused, whereas a bad frame count below is a usage error.
        const auto value = AddressValue(target.toStdString());
        if (!value) {
            code = Refused(
                err, QStringLiteral("--link-test %1: %2")
                         .arg(target, QString::fromUtf8(
                                          LinkTestText::AddressRefused.data(),
                                          static_cast<int>(LinkTestText::AddressRefused.size()))));
            return false;
        }
        settings.linkTestTarget = *value;
        if (options.contains(QStringLiteral("--frames"))) {
            const QString frames = options.value(QStringLiteral("--frames"));
            bool ok = false;
            // The count is written straight into the settings, even when it is refused; the caller
            // then gives the settings up. When --frames is absent the value already in the
            // settings stands. The limits are inclusive: 1000 passes, 1001 does not.
            settings.linkTestFrames = frames.toInt(&ok);
            if (!ok || settings.linkTestFrames < 1 || settings.linkTestFrames > kMaxFrames) {
                code = Usage(err, "provision",
                             QStringLiteral("--frames %1: a number from 1 to %2")
                                 .arg(frames)
                                 .arg(kMaxFrames));
                return false;
            }
        }
    }
    return true;
}

// The simulator's, trace's, output's, log's and link test's options.
bool SettingsOf(const QMap<QString, QString>& options, ProvisionSettings& settings,
                std::ostream& err, int& code) {
    const bool simulator = options.contains(QStringLiteral("--simulator"));
    // Both options only shape the simulated modem, so either one without --simulator is refused
    // before the request is built.
    for (const char* option : {"--simulator-fault", "--simulator-distant"}) {
        if (options.contains(QLatin1String(option)) && !simulator) {
            code = Usage(err, "provision", QStringLiteral("%1 needs --simulator").arg(option));
            return false;
        }
    }
    const QString distant = options.value(QStringLiteral("--simulator-distant"));
    // The request is built even when no simulator is asked for; its texts are then all empty.
    // Absent options also give empty text, and an empty distant setting becomes an empty list, not
    // a list with one empty entry.
    settings.simulator =
        SimulatorRequestOf(options.value(QStringLiteral("--simulator")),
                           options.value(QStringLiteral("--simulator-fault")),
                           distant.isEmpty() ? QStringList() : QStringList{distant});
    if (!settings.simulator.error.isEmpty()) {
        code = Usage(err, "provision", settings.simulator.error);
        return false;
    }
    settings.trace = options.contains(QStringLiteral("--trace"));
    const bool quiet = options.contains(QStringLiteral("--quiet"));
    const bool json = options.contains(QStringLiteral("--json"));
    if (quiet && json) {
        code = Usage(err, "provision", QStringLiteral("give --quiet or --json, not both"));
        return false;
    }
    // Quiet and JSON cannot both be set here, so the order of the two tests does not matter; with
    // neither, progress is shown.
    settings.output = quiet  ? ProvisionSettings::Output::Quiet
                      : json ? ProvisionSettings::Output::Json
                             : ProvisionSettings::Output::Progress;
    // Remembers whether the log is the program's own default or one the user named. The checks on
    // the path and the reading of the log both depend on it: links are refused for the default and
    // followed for a named log.
    settings.ownLog = !options.contains(QStringLiteral("--log"));
    settings.logPath =
        settings.ownLog ? DefaultAuditLogPath() : options.value(QStringLiteral("--log"));
    // Runs last, so an error in the options above is the one reported when there are several.
    return LinkTestOf(options, settings, err, code);
}

// The template, checked as write checks a file; nothing when refused (reported).
std::optional<Configuration> LoadTemplate(const QString& path, std::ostream& err, int& code) {
    // The extension is looked at before the file is opened, so a name with an unknown form is a
    // usage error whether or not the file exists.
    const auto form = FormOfPath(path);
    if (!form) {
        code = Usage(err, "provision",
                     QStringLiteral("%1: the form of a file comes from its extension, .rmn, "
                                    ".json or .csv")
                         .arg(path));
        return std::nullopt;
    }
    const LoadedDocument loaded = LoadDocument(path, *form);
    std::vector<FieldProblem> problems = loaded.parse.problems;
    // An error that concerns the file as a whole ends here, and any single fields the parser
    // collected are not listed.
    if (!loaded.parse.error.empty()) {
        code =
            Refused(err, path + QStringLiteral(": ") + QString::fromStdString(loaded.parse.error));
        return std::nullopt;
    }
    // The editor's rules run only on a configuration whose fields all parsed. The list printed
    // below therefore comes from the parser or from the rules, never a mix of both.
    if (problems.empty()) {
        problems = CheckConfiguration(loaded.parse.config);
    }
    if (!problems.empty()) {
        // Every problem is named before the refusal, so the whole file can be corrected in one go.
        // The code is set by Refused, and the empty result tells the caller to return it.
        for (const FieldProblem& problem : problems) {
            err << path.toStdString() << ": " << DescribeProblem(problem) << "\n";
        }
        code = Refused(err, QStringLiteral("%1 refused, %2 named above")
                                .arg(path)
                                .arg(problems.size() == 1
                                         ? QStringLiteral("1 field")
                                         : QStringLiteral("%1 fields").arg(problems.size())));
        return std::nullopt;
    }
    return loaded.parse.config;
}

} // namespace

QString DefaultAuditLogPath() {
    return FileStore::dataPath(QStringLiteral("provision-log.jsonl"));
}

// The order of the checks decides which refusal is seen first, and it matters for more than
// messages: RunProvisioning is called only at the end, once template, roster and log have all
// passed. A new check belongs before that call, so that a refusal still means nothing was sent.
int RunProvisionCommand(const QStringList& positional, const QMap<QString, QString>& options,
                        const QStringList& devices, std::ostream& out, std::ostream& err) {
    if (positional.size() != 1) {
        return Usage(err, "provision",
                     QStringLiteral("provision expects 1 argument (the template), %1 given")
                         .arg(positional.size()));
    }
    if (!options.contains(QStringLiteral("--roster"))) {
        return Usage(err, "provision", QStringLiteral("provision needs --roster UNITS.csv"));
    }
    int code = ExitSuccess;
    ProvisionSettings settings;
    // PortsOf runs first, and when it fails SettingsOf is not called, so the code holds the reason
    // of the first failure and one message is written.
    if (!PortsOf(options, devices, settings, err, code) ||
        !SettingsOf(options, settings, err, code)) {
        return code;
    }
    const auto base = LoadTemplate(positional[0], err, code);
    if (!base) {
        return code;
    }
    const QString rosterPath = options.value(QStringLiteral("--roster"));
    std::string text;
    QString error;
    if (!ReadRoster(rosterPath, text, error)) {
        return Refused(err, error);
    }
    // A roster that cannot be parsed gives a single error; the fields of its units are judged only
    // in the plan below.
    const RosterParse roster = ParseRoster(text);
    if (!roster.ok()) {
        return Refused(err,
                       rosterPath + QStringLiteral(": ") + QString::fromStdString(roster.error));
    }
    const RosterPlan plan = PlanRoster(*base, roster.roster);
    // One bad unit refuses the whole roster, including the units that are in order. All problems
    // are listed first, so they can be mended together.
    if (!plan.problems.empty()) {
        for (const UnitProblem& problem : plan.problems) {
            err << rosterPath.toStdString() << ": " << DescribeUnitProblem(problem) << "\n";
        }
        return Refused(err, QStringLiteral("%1 refused, %2 named above; nothing was sent")
                                .arg(rosterPath)
                                .arg(plan.problems.size() == 1
                                         ? QStringLiteral("1 field")
                                         : QStringLiteral("%1 fields").arg(plan.problems.size())));
    }
    // The log is appended to: what stands under its name must be a file (or nothing yet),
    // and the default one in the data folder is never reached through a link.
    const QString logRefusal = settings.ownLog ? FileStore::ownRefusal(settings.logPath)
                                               : FileStore::notAFileReason(settings.logPath);
    // An empty refusal means the path can be used, but a name that stands for a standard stream is
    // refused separately, since the log must be read back on a later run. The message is chosen by
    // which of the two tests failed.
    if (!logRefusal.isEmpty() || FileStore::isStandardStream(settings.logPath)) {
        return Refused(err, logRefusal.isEmpty()
                                ? QStringLiteral("--log -: the audit log is a file")
                                : logRefusal);
    }
    std::vector<ReportRow> history;
    std::set<std::string> names;
    // Only units in the plan can be affected by earlier records, so their names serve as the
    // filter when the log is read.
    for (const UnitPlan& unit : plan.units) {
        names.insert(unit.name);
    }
    // A log that does not exist yet is normal on a first run and leaves the history empty. One
    // that exists but cannot be read stops the run, because units already done could not be told
    // from the others. Damaged lines are named and stay in the log.
    if (QFileInfo::exists(settings.logPath) &&
        !ReadAuditLog(settings.logPath, "left as it is", history, err, error, settings.ownLog,
                      &names)) {
        return Refused(err, error);
    }
    // All three conditions are needed: progress output, a stream that is really std::cout, and
    // standard output on a terminal. A caller that passes another stream gets plain output even
    // when the program itself runs in a terminal.
    settings.terminal = settings.output == ProvisionSettings::Output::Progress &&
                        &out == &std::cout && ::isatty(STDOUT_FILENO) == 1;
    return RunProvisioning(settings, plan.units, history, out, err);
}

int RunReportCommand(const QStringList& positional, const QMap<QString, QString>& options,
                     std::ostream& out, std::ostream& err) {
    if (positional.size() != 1) {
        return Usage(
            err, "report",
            QStringLiteral("report expects 1 argument (the log), %1 given").arg(positional.size()));
    }
    const QString target = options.value(QStringLiteral("-o"));
    // The form is settled in steps: --format wins, then the extension of the -o file, then html.
    QString form = options.value(QStringLiteral("--format"));
    if (form.isEmpty() && !target.isEmpty() && !FileStore::isStandardStream(target)) {
        // The suffix is compared in lower case and htm counts as html, so \"units.HTM\" gives
        // html. A name without an extension leaves the form empty and falls to the default, while
        // \"units.txt\" gives txt and is refused below.
        const QString suffix = QFileInfo(target).suffix().toLower();
        form = suffix == QLatin1String("htm") ? QStringLiteral("html") : suffix;
    }
    if (form.isEmpty()) {
        form = QStringLiteral("html");
    }
    if (form != QLatin1String("html") && form != QLatin1String("csv")) {
        return Usage(err, "report", QStringLiteral("the report is html or csv, not %1").arg(form));
    }
    const QString path = positional[0];
    QString error;
    std::vector<ReportRow> rows;
    // No unit filter is passed, so every unit in the log gets its row, and the log may be reached
    // through a link.
    if (!ReadAuditLog(path, "left out", rows, err, error)) {
        return Refused(err, error);
    }
    const std::string report =
        form == QLatin1String("csv")
            ? ReportCsv(rows)
            : ReportHtml(rows, "Provisioning report: " + QFileInfo(path).fileName().toStdString());
    // No target and the name of a standard stream both print the report.
    if (target.isEmpty() || FileStore::isStandardStream(target)) {
        out << report;
        out.flush();
        return ExitSuccess;
    }
    // SaveText reports by text: an empty one means success, and anything else becomes the refusal.
    error = SaveText(target, report);
    return error.isEmpty() ? ExitSuccess : Refused(err, error);
}
