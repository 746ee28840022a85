#pragma once
// What every command of qz4t-cli stands on: its name and arguments, the two streams, the
// sessions, and the messages and checks the commands share (usage errors, refusals, link
// failures, configuration files read and results delivered, the link options).
#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CliFiles.h"
#include "core/files/ConfigDocument.h"

#include <QString>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class CommandContext {
public:
    CommandContext(const QString& name, const Arguments& args, std::ostream& out, std::ostream& err,
                   const SessionFactory& sessions)
        : name(name), args(args), out(out), err(err), sessions(sessions) {}

    int usage(const QString& message);
    int refused(const QString& message);
    // The window's message, then any line the session adds for the shell (a missing device).
    int linkFailure(const std::string& message);

    bool quiet() const { return args.has(QStringLiteral("--quiet")); }

    bool positionalCount(int count, int& code);

    // The form --format names for "-" (nothing: the contents tell it); false with the usage
    // error when it names none of rmn, json, csv. Show's --format is the form it prints.
    bool streamForm(std::optional<DocumentForm>& form, int& code);

    // A configuration file in the form of its extension ("-": standard input); refusals
    // reported.
    std::optional<qz4t::Configuration> load(const QString& path, int& code);
    void reportProblems(const QString& path, const std::vector<qz4t::FieldProblem>& problems);

    // The form of an output: --format, else the extension of -o, else `fallback`.
    std::optional<DocumentForm> outputForm(bool tableAllowed, DocumentForm fallback, int& code);
    int deliver(const qz4t::Configuration& config, DocumentForm form);
    // The text into the file, or onto standard output for "-".
    int save(const QString& path, const std::string& text);

    // The link options; false (with the usage error in `code`) when they are wrong.
    bool linkTarget(LinkTarget& target, int& code);
    std::unique_ptr<ModemSession> openSession(const LinkTarget& target, int& code);

    const QString name;
    const Arguments& args;
    std::ostream& out;
    std::ostream& err;
    const SessionFactory& sessions;

private:
    // --remote and its companions; the checks and messages of the address dialog's OK.
    bool remoteTarget(LinkTarget& target, int& code);
};

// The configuration-file commands.
int RunShow(CommandContext& command);
int RunConvert(CommandContext& command);
int RunDefaults(CommandContext& command);

// The commands that reach a modem over a link, and ports, which lists the links.
int RunRead(CommandContext& command);
int RunWrite(CommandContext& command);
int RunDiff(CommandContext& command);
int RunPorts(CommandContext& command);
int RunLinkTestCommand(CommandContext& command);
int RunSurveyCommand(CommandContext& command);
