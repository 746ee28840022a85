#pragma once
// qz4t-cli: read, write, compare and convert modem configurations from a shell. RunCli is the
// whole program behind main(), so that tests can run a command in-process; the results go to
// `out`, every message to `err`.

#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qz4t {
struct Configuration;
}
struct SurveyRequest;
struct SurveyResult;

// What a survey tells while it runs: the target a frame went to (index of count, the most the
// survey can still take) and each target done.
struct SurveyProgress {
    std::function<void(int index, int count, int target, long long leftMs)> waiting;
    std::function<void(const SurveyResult& result)> done;
};

enum ExitCode : int {
    ExitSuccess = 0,
    ExitDifferences = 1, // diff: the two configurations differ
    ExitUsage = 2,       // a command line that is not understood
    ExitRefused = 3, // an input file or value refused (or a file that cannot be read or written)
    ExitLinkFailure = 4,   // the modem did not answer or answered wrongly
    ExitVerifyFailed = 5,  // the modem read back after a write holds other values
    ExitNoneAnswered = 6,  // survey: no modem answered at any of the targets
    ExitInterrupted = 130, // provision, survey: ended by Ctrl+C (between exchanges)
};

// Where the link commands reach a modem: a port number, a device or the built-in simulator.
struct LinkTarget {
    enum class Kind { Port, Device, Simulator };
    Kind kind = Kind::Port;
    bool given = false; // false: no link option, COM 1 or the port a file names
    int port = 1;
    QString device;
    int simulatorBand = 3;
    QString simulatorFault;       // empty: none
    QStringList simulatorDistant; // the distant modems behind the simulated one (qz4t-sim's form)
    bool trace = false;           // timestamped hex of every exchange on the error stream

    // A distant modem reached through the local one (--remote), its address as the address
    // dialog takes it: the four texts as given and the digipeaters as three-digit groups.
    bool remote = false;
    std::string remoteSystem;
    std::string remoteDigi;
    std::string remoteTarget;
    std::string remotePwSavOff;
    std::string digiBlock;
};

// A session with one modem: reads all eight channels or writes them, judging every answer.
class ModemSession {
public:
    virtual ~ModemSession() = default;
    // False with the message the window would show when the link fails.
    virtual bool read(qz4t::Configuration& config, std::string& message) = 0;
    virtual bool write(const qz4t::Configuration& config, std::string& message) = 0;
    // A survey of the targets of `request` (its port number is the session's). Ctrl+C ends it
    // after the target under way (`interrupted`); `results` holds every target done. False
    // with the message when the link fails.
    virtual bool survey(const SurveyRequest& request, const SurveyProgress& progress,
                        std::vector<SurveyResult>& results, bool& interrupted,
                        std::string& message) {
        (void)request;
        (void)progress;
        (void)results;
        interrupted = false;
        message = "this link cannot survey";
        return false;
    }
};

// Opens sessions; nullptr (with the reason in `message`) when the target cannot be reached
// at all, a simulator that does not start for one.
using SessionFactory = std::function<std::unique_ptr<ModemSession>(
    const LinkTarget& target, std::ostream& err, std::string& message)>;

int RunCli(const QStringList& arguments, std::ostream& out, std::ostream& err,
           const SessionFactory& sessions);

// The program's version, as the build gives it.
const char* CliVersion();
