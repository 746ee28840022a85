/*
 * Takes one command line from its words to an exit code. RunCli cuts off the program name and a
 * leading quiet option, lets AnswerWithoutCommand settle help, version and unknown first words,
 * then parses the rest and turns down an unusable -o. What is left goes into a CommandContext,
 * which RunCommand hands to the function for that command name. The order matters: the later steps
 * rely on the first word naming a known command, and no command runs before the -o check.
 */
#include "cli/Cli.h"

#include "Version.h"
#include "cli/CliCommandContext.h"
#include "cli/CliCommands.h"
#include "cli/CliFiles.h"
#include "cli/CliHistory.h"
#include "cli/CliSheet.h"
#include "cli/CliSuggest.h"
#include "cli/ProvisionCommand.h"
#include "link/files/FileStore.h"

#include <QMap>

#include <cerrno>
#include <cstring>
#include <optional>

using namespace qz4t;

const char* CliVersion() {
    return qz4t::kVersion;
}

namespace {

constexpr const char* kProgram = kCliProgram;

// Opens a session on the link options of the command line (sheet's "modem").
SheetSessionOpener SessionOpener(CommandContext& command) {
    // The context is captured by reference, so the opener may be called only while that
    // CommandContext lives; here it stays on RunCli's stack until RunSheetCommand has returned.
    return [&command](LinkTarget& target, int& code) -> std::unique_ptr<ModemSession> {
        if (!command.linkTarget(target, code)) {
            return nullptr;
        }
        return command.openSession(target, code);
    };
}

int RunCommand(CommandContext& command) {
    using Runner = int (*)(CommandContext&);
    // Commands that need nothing but the context share one signature and sit in this table, built
    // on the first call; the ones below take separate pieces of it.
    static const QMap<QString, Runner> runners{
        {QStringLiteral("show"), RunShow},
        {QStringLiteral("convert"), RunConvert},
        {QStringLiteral("defaults"), RunDefaults},
        {QStringLiteral("read"), RunRead},
        {QStringLiteral("write"), RunWrite},
        {QStringLiteral("diff"), RunDiff},
        {QStringLiteral("ports"), RunPorts},
        {QStringLiteral("link-test"), RunLinkTestCommand},
        {QStringLiteral("survey"), RunSurveyCommand},
    };
    // value() gives a null pointer for a name the table lacks, and control then goes on to the
    // comparisons below.
    if (const Runner runner = runners.value(command.name)) {
        return runner(command);
    }
    const Arguments& args = command.args;
    if (command.name == QLatin1String("provision")) {
        return RunProvisionCommand(args.positional, args.options,
                                   args.repeated.value(QStringLiteral("--device")), command.out,
                                   command.err);
    }
    if (command.name == QLatin1String("report")) {
        return RunReportCommand(args.positional, args.options, command.out, command.err);
    }
    if (command.name == QLatin1String("sheet")) {
        return RunSheetCommand(args, command.out, command.err, SessionOpener(command));
    }
    if (command.name == QLatin1String("history")) {
        return RunHistory(args.positional, args.options, command.out, command.err);
    }
    // RunCli passes on a name only after FindCommand has accepted it, so a command known there but
    // given no runner in this function ends here as a usage error.
    return command.usage(QStringLiteral("unknown command %1").arg(command.name));
}

// The help, the version and the refusal of a first word that names no command; nullopt when
// it names one.
std::optional<int> AnswerWithoutCommand(const QStringList& words, std::ostream& out,
                                        std::ostream& err) {
    // words must not be empty, as front() needs an element; RunCli has dealt with the empty list
    // before the call.
    const QString& first = words.front();
    if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
        first == QLatin1String("help")) {
        // "help read" prints the help of read; a second word that names no command falls through
        // to the main help, still with ExitSuccess.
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
    // The dash decides only the wording and the list the suggestion is drawn from; both cases end
    // with ExitUsage.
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
    return std::nullopt;
}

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
    if (const std::optional<int> answer = AnswerWithoutCommand(words, out, err)) {
        return *answer;
    }
    // Not null here: AnswerWithoutCommand has already answered any first word that FindCommand
    // does not know.
    const CommandInfo* command = FindCommand(first);
    const QStringList rest = words.mid(1);
    // Looked for before parsing, so a request for help is met even when the other arguments are
    // wrong.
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
    CommandContext context(first, parsed, out, err, sessions);
    const int code = RunCommand(context);
    // What could not be written to standard output (a full disk, a closed pipe) is a failure:
    // the results did not arrive.
    if (!out.flush()) {
        err << kProgram << ": standard output could not be written (" << std::strerror(errno)
            << ")\n";
        // Only a code that reports a finished result is replaced: 0 or 1 becomes 3, while a link
        // failure stays 4, so the earlier cause is kept.
        return code == ExitSuccess || code == ExitDifferences ? int(ExitRefused) : code;
    }
    return code;
}
