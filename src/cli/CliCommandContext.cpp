/*
 * Gives the commands their common steps: loading a configuration, choosing a form and delivering
 * the output, and turning the link options into an open session. A step that fails prints its
 * message to err, sets code to the exit code and returns false, nullopt or null, so the command
 * can simply return code; on success code is left untouched. For the link, linkTarget must have
 * filled the LinkTarget, with remoteTarget adding the distant address, before openSession passes
 * it to the session factory.
 */
#include "cli/CliCommandContext.h"

#include "core/remote/RemoteEntries.h"

#include <sstream>

using namespace qz4t;

namespace {

constexpr const char* kProgram = kCliProgram;

} // namespace

// Prints and returns the code in one go, so a caller can end with a single return; the hint points
// to the help of the current command.
int CommandContext::usage(const QString& message) {
    err << kProgram << ": " << message.toStdString() << "\n"
        << "Try '" << kProgram << " " << name.toStdString() << " --help'.\n";
    return ExitUsage;
}

// Leaves out the help hint of usage(): the command line was understood, but a file or value in it
// was not accepted.
int CommandContext::refused(const QString& message) {
    err << kProgram << ": " << message.toStdString() << "\n";
    return ExitRefused;
}

// The message may hold several lines, and each gets the program's name in front: "a\nb" prints two
// prefixed lines. An empty message prints nothing at all, which is why openSession puts a text in
// its place.
int CommandContext::linkFailure(const std::string& message) {
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);) {
        err << kProgram << ": " << line << "\n";
    }
    return ExitLinkFailure;
}

bool CommandContext::positionalCount(int count, int& code) {
    if (args.positional.size() != count) {
        code = usage(QStringLiteral("%1 expects %2 argument%3, %4 given")
                         .arg(name)
                         .arg(count)
                         .arg(count == 1 ? "" : "s")
                         .arg(args.positional.size()));
        return false;
    }
    return true;
}

// True with an empty form means that none was stated. For show, --format is not taken as the form
// of the input, so asking it for a table is not refused here.
bool CommandContext::streamForm(std::optional<DocumentForm>& form, int& code) {
    // Drops what load derived from the path, since the name of a standard stream says nothing
    // about its form.
    form.reset();
    if (name == QLatin1String("show") || !args.has(QStringLiteral("--format"))) {
        return true;
    }
    form = FormOfName(args.value(QStringLiteral("--format")));
    if (!form || *form == DocumentForm::Table) {
        code = usage(QStringLiteral("--format: %1 is not one of rmn, json, csv")
                         .arg(args.value(QStringLiteral("--format"))));
        return false;
    }
    return true;
}

std::optional<Configuration> CommandContext::load(const QString& path, int& code) {
    std::optional<DocumentForm> form = FormOfPath(path);
    if (IsStandardStream(path) && !streamForm(form, code)) {
        return std::nullopt;
    }
    // Only a real file must have a known extension; a stream may go on to LoadDocument with an
    // empty form.
    if (!form && !IsStandardStream(path)) {
        code = usage(QStringLiteral("%1: the form of a file comes from its extension, "
                                    ".rmn, .json or .csv")
                         .arg(path));
        return std::nullopt;
    }
    const LoadedDocument loaded = LoadDocument(path, form);
    if (!loaded.parse.error.empty()) {
        const QString error = QString::fromStdString(loaded.parse.error);
        // With named set the error is printed as it stands; otherwise the path is put in front, so
        // the user can tell which input failed.
        code = refused(loaded.named ? error : QStringLiteral("%1: %2").arg(path, error));
        return std::nullopt;
    }
    if (!loaded.parse.problems.empty()) {
        // Faulty fields are all listed, not just the first, and no configuration is returned even
        // if a single field is wrong.
        reportProblems(path, loaded.parse.problems);
        code = ExitRefused;
        return std::nullopt;
    }
    return loaded.parse.config;
}

void CommandContext::reportProblems(const QString& path,
                                    const std::vector<FieldProblem>& problems) {
    for (const auto& problem : problems) {
        err << path.toStdString() << ": " << DescribeProblem(problem) << "\n";
    }
    err << kProgram << ": " << path.toStdString() << " refused, " << problems.size()
        << (problems.size() == 1 ? " field" : " fields") << " named above\n";
}

// An explicit --format wins over the extension of the -o file, and the fallback serves when
// neither applies: "--format csv -o a.json" writes CSV.
std::optional<DocumentForm> CommandContext::outputForm(bool tableAllowed, DocumentForm fallback,
                                                       int& code) {
    if (args.has(QStringLiteral("--format"))) {
        const auto form = FormOfName(args.value(QStringLiteral("--format")));
        if (!form || (*form == DocumentForm::Table && !tableAllowed)) {
            code = usage(QStringLiteral("--format: %1 is not one of %2")
                             .arg(args.value(QStringLiteral("--format")),
                                  tableAllowed ? "json, csv, table" : "rmn, json, csv"));
            return std::nullopt;
        }
        return form;
    }
    // "-o -" has no extension to go by, so it takes the fallback just as a missing -o does.
    if (args.has(QStringLiteral("-o")) && !IsStandardStream(args.value(QStringLiteral("-o")))) {
        const auto form = FormOfPath(args.value(QStringLiteral("-o")));
        if (!form) {
            code = usage(QStringLiteral("-o %1: the form of a file comes from its "
                                        "extension, .rmn, .json or .csv (or give --format)")
                             .arg(args.value(QStringLiteral("-o"))));
            return std::nullopt;
        }
        return form;
    }
    return fallback;
}

int CommandContext::deliver(const Configuration& config, DocumentForm form) {
    const bool toFile = args.has(QStringLiteral("-o"));
    return save(toFile ? args.value(QStringLiteral("-o")) : QStringLiteral("-"),
                RenderDocument(config, form));
}

// Returns ExitSuccess for standard output even if the write fails; the stream keeps its error
// state, and the last flush in RunCli turns that into the exit code.
int CommandContext::save(const QString& path, const std::string& text) {
    if (IsStandardStream(path)) {
        out << text;
        out.flush();
        return ExitSuccess;
    }
    const QString error = SaveText(path, text);
    return error.isEmpty() ? ExitSuccess : refused(error);
}

// Without a link option the kind and port in target stay as the caller set them and given is
// false. After a failure target may be partly filled and should not be used.
bool CommandContext::linkTarget(LinkTarget& target, int& code) {
    const bool port = args.has(QStringLiteral("--port"));
    const bool device = args.has(QStringLiteral("--device"));
    const bool simulator = args.has(QStringLiteral("--simulator"));
    if (int(port) + int(device) + int(simulator) > 1) {
        code = usage(QStringLiteral("give one of --port, --device and --simulator"));
        return false;
    }
    target.given = port || device || simulator;
    target.trace = args.has(QStringLiteral("--trace"));
    for (const char* option : {"--simulator-fault", "--simulator-distant"}) {
        if (args.has(QLatin1String(option)) && !simulator) {
            code = usage(QStringLiteral("%1 needs --simulator").arg(QLatin1String(option)));
            return false;
        }
    }
    // A distant address goes with any kind of link, or with none named, so it is settled before
    // the kinds are told apart.
    if (!remoteTarget(target, code)) {
        return false;
    }
    if (port) {
        bool ok = false;
        target.kind = LinkTarget::Kind::Port;
        target.port = args.value(QStringLiteral("--port")).toInt(&ok);
        // Text such as "COM3" fails the conversion, while 0 and 17 convert but lie outside the
        // range; all get the same message.
        if (!ok || target.port < 1 || target.port > 16) {
            code = usage(QStringLiteral("--port %1: the port is a number from 1 to 16")
                             .arg(args.value(QStringLiteral("--port"))));
            return false;
        }
    } else if (device) {
        target.kind = LinkTarget::Kind::Device;
        target.device = args.value(QStringLiteral("--device"));
        if (target.device.isEmpty()) {
            code = usage(QStringLiteral("--device needs a path"));
            return false;
        }
    } else if (simulator) {
        target.kind = LinkTarget::Kind::Simulator;
        target.simulator =
            SimulatorRequestOf(args.value(QStringLiteral("--simulator")),
                               args.value(QStringLiteral("--simulator-fault")),
                               args.repeated.value(QStringLiteral("--simulator-distant")));
        if (!target.simulator.error.isEmpty()) {
            code = usage(target.simulator.error);
            return false;
        }
    }
    return true;
}

// True means either no remote address or a valid one; target.remote tells the two apart.
bool CommandContext::remoteTarget(LinkTarget& target, int& code) {
    if (name == QLatin1String("survey")) {
        return true; // its address options are its own
    }
    const bool remote = args.has(QStringLiteral("--remote"));
    for (const char* companion : {"--system", "--digi", "--pwsavoff"}) {
        // Without --remote these options would have no effect, so they are refused rather than
        // silently ignored.
        if (!remote && args.has(QLatin1String(companion))) {
            code = usage(QStringLiteral("%1 belongs to --remote").arg(companion));
            return false;
        }
    }
    if (!remote) {
        return true;
    }
    if (!args.has(QStringLiteral("--system"))) {
        code = usage(QStringLiteral("--remote needs --system"));
        return false;
    }
    target.remote = true;
    target.remoteTarget = args.value(QStringLiteral("--remote")).toStdString();
    target.remoteSystem = args.value(QStringLiteral("--system")).toStdString();
    target.remoteDigi = args.value(QStringLiteral("--digi")).toStdString();
    target.remotePwSavOff = args.has(QStringLiteral("--pwsavoff"))
                                ? args.value(QStringLiteral("--pwsavoff")).toStdString()
                                : std::string("0");
    const RemoteEntryCheck check = CheckRemoteEntries(target.remoteSystem, target.remoteDigi,
                                                      target.remoteTarget, target.remotePwSavOff);
    if (check.failed != RemoteBox::None) {
        // The check names a box of the address dialog, which is translated here into the option
        // the user typed; --system stands for whatever box the branches below do not name.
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
        // A bad value ends with ExitRefused, whereas a missing or misplaced option above ends with
        // ExitUsage.
        code = refused(QStringLiteral("%1 %2: %3")
                           .arg(QLatin1String(option), QString::fromStdString(value),
                                QString::fromStdString(check.message)));
        return false;
    }
    target.digiBlock = check.digiBlock;
    return true;
}

std::unique_ptr<ModemSession> CommandContext::openSession(const LinkTarget& target, int& code) {
    std::string message;
    // An empty std::function would throw when called, so a missing factory is treated like a
    // session that could not be opened.
    std::unique_ptr<ModemSession> session = sessions ? sessions(target, err, message) : nullptr;
    if (!session) {
        code = linkFailure(message.empty() ? "the link is not available" : message);
    }
    return session;
}
