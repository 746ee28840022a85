#pragma once
// qz4t-cli: read, write, compare and convert modem configurations from a shell. RunCli is the
// whole program behind main(), so that tests can run a command in-process; the results go to
// `out`, every message to `err`.

#include "core/linktest/LinkTestFrames.h"
#include "link/simulator/SimulatorMode.h"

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
    ExitLinkTestLoss = 6,  // link-test: more frames lost than --max-loss allows
    ExitNoneAnswered = 7,  // survey: no modem answered at any of the targets
    ExitInterrupted = 130, // provision, link-test, survey: ended by Ctrl+C (between exchanges)
};

// Where the link commands reach a modem: a port number, a device or the built-in simulator.
struct LinkTarget {
    enum class Kind { Port, Device, Simulator };
    Kind kind = Kind::Port;
    bool given = false; // false: no link option, COM 1 or the port a file names
    int port = 1;
    QString device;
    // Kind::Simulator: the simulated modem, its fault and the distant modems behind it
    // (address=2,system=1 when none is named).
    SimulatorRequest simulator;
    bool trace = false; // every exchange traced on the error stream

    // A distant modem reached through the local one (--remote), its address as the address
    // dialog takes it: the four texts as given and the digipeaters as three-digit groups.
    bool remote = false;
    std::string remoteSystem;
    std::string remoteDigi;
    std::string remoteTarget;
    std::string remotePwSavOff;
    std::string digiBlock;
};

// The frames of the window's link test (Step 2) to a distant modem, and what came of them.
struct LinkTestOrder {
    int target = 0;
    long long frames = 10;
    int sysCode = 1;   // LinkTestSysCode
    int pwSavOff = 0;  // LinkTestPwSavOff
    int baudRadio = 2; // the radio rate code that gives the character time
};
struct LinkTestFigures {
    long long sent = 0;     // "Sent frame"
    long long received = 0; // "Received frame"
    qz4t::LinkTestStatistics statistics;
    bool interrupted = false; // ended early by Ctrl+C (or SIGTERM)
};

// A session with one modem: reads all eight channels or writes them, judging every answer,
// or sends it the link test's frames.
class ModemSession {
public:
    virtual ~ModemSession() = default;
    // False with the message the window would show when the link fails.
    virtual bool read(qz4t::Configuration& config, std::string& message) = 0;
    virtual bool write(const qz4t::Configuration& config, std::string& message) = 0;
    // An exchange could not be recorded in the modem history (said on the error stream).
    virtual bool historyFailed() const { return false; }
    virtual bool linkTest(const LinkTestOrder& order, LinkTestFigures& figures,
                          std::string& message) {
        (void)order;
        (void)figures;
        message = "the link test is not available on this link";
        return false;
    }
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
