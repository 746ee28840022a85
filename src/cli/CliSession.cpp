/*
 * Turns the signal-driven LinkEngine into blocking calls that read, write, survey or link-test a
 * modem. OpenModemSession settles the port number, wraps the serial port for tracing and hands
 * both to an EngineSession. Read, write and survey pass through exchange(), which clears the
 * outcome fields, starts the engine and spins a local event loop until it is idle; the link test
 * runs a loop of its own. Handlers connected in the constructor leave the outcome in done_,
 * failure_, failureNumber_ and lastMessage_, which are judged after the loop. Those fields are
 * shared, so a session carries one operation at a time.
 */
#include "cli/CliSession.h"

#include "cli/CliExchanges.h"
#include "cli/CliInterrupt.h"
#include "core/files/ConfigDocument.h"
#include "core/model/ChannelTable.h"
#include "core/remote/RemoteFrames.h"
#include "link/engine/LinkEngine.h"
#include "link/history/HistoryRecorder.h"
#include "link/history/HistoryStore.h"
#include "link/linktest/LinkTestSession.h"
#include "link/local/LocalLink.h"
#include "link/port/PortMap.h"
#include "link/port/QtSerialPort.h"
#include "link/remote/RemoteExchange.h"
#include "link/simulator/SimulatorMode.h"
#include "link/survey/SurveyExchange.h"
#include "link/trace/SerialTrace.h"

#include <QEventLoop>
#include <QFileInfo>

using namespace qz4t;

namespace {

// The port number a device given by path (or the simulator's) is attached as, for this run.
constexpr int kAttachedPort = 1;

// Holds one port for the length of a command. Member order matters: simulator_ comes before
// engine_ and recorder_ after it, so the recorder goes first, then the engine, and the simulator
// behind the port last. The stream passed as err is kept by reference in a handler and must
// outlive the session.
class EngineSession : public ModemSession {
public:
    EngineSession(std::unique_ptr<SerialPort> port, const LinkTarget& target, int portNumber,
                  std::unique_ptr<SimulatorMode> simulator, std::ostream& err)
        : simulator_(std::move(simulator)), engine_(std::move(port)), target_(target),
          portNumber_(portNumber) {
        engine_.setEarlyCompletion(true);
        // Every configuration read from or written to a modem goes into the modem history,
        // as in the window; the in-process simulator is no modem of the user's.
        if (target.kind != LinkTarget::Kind::Simulator) {
            recorder_ = std::make_unique<HistoryRecorder>(history_, engine_);
            QObject::connect(recorder_.get(), &HistoryRecorder::recordFailed,
                             [this, &err](const QString& reason) {
                                 // A history failure is flagged and printed but kept out of
                                 // failure_, so the read or write that caused it can still
                                 // succeed. Callers learn of it through historyFailed().
                                 historyFailed_ = true;
                                 err << "qz4t-cli: the modem history was not written: "
                                     << reason.toStdString() << "\n";
                             });
        }
        // These connections last as long as the session, not one exchange. Refusals, port failures
        // and band mismatches all end in fail(), and exchange() treats any text there as failure
        // whatever done_ says.
        QObject::connect(&engine_, &LinkEngine::refused,
                         [this](const QString& text, LinkFailure) { fail(text); });
        QObject::connect(&engine_, &LinkEngine::portFailure,
                         [this](const QString& text, int number) {
                             fail(text);
                             // Kept beside the text because missingDevice() needs the number to
                             // decide whether a missing device may be the cause.
                             failureNumber_ = number;
                         });
        QObject::connect(&engine_, &LinkEngine::bandMismatchReported,
                         [this](const QString& text, const QString&) { fail(text); });
        QObject::connect(&engine_, &LinkEngine::readFinished, [this](bool) { done_ = true; });
        // An incomplete write leaves done_ false, so it fails even when no handler reported an
        // error; a finished read counts as done whatever its flag.
        QObject::connect(&engine_, &LinkEngine::writeFinished,
                         [this](bool complete) { done_ = complete; });
        QObject::connect(&engine_, &LinkEngine::message,
                         [this](const QString& text) { lastMessage_ = text; });
    }

    // Shut down here, while every field is still alive: the handlers write to failure_ and
    // lastMessage_, which are declared after engine_ and would already be gone when the engine's
    // own destructor runs.
    ~EngineSession() override { engine_.shutdown(); }

    bool read(Configuration& config, std::string& message) override {
        // A fresh model for each run, so nothing of an earlier exchange in this session shows up
        // in this result.
        model_ = ModelState();
        ModelState& model = model_;
        model.comPort = portNumber_;
        if (target_.remote) {
            RemoteState state = remoteState();
            auto remote =
                std::make_unique<QuietRemote>(RemoteExchange::Operation::Read, model, state);
            if (!exchange(std::move(remote), RemoteExchange::portUse(model), message)) {
                return false;
            }
        } else if (!exchange(std::make_unique<QuietRead>(model), localUse(), message)) {
            return false;
        }
        // Reached only after a successful exchange; on failure the caller's configuration keeps
        // its old contents and only the message is set.
        config = ConfigurationFromTable(model.table, model.currentBand, portNumber_);
        return true;
    }

    bool historyFailed() const override { return historyFailed_; }

    bool write(const Configuration& config, std::string& message) override {
        model_ = ModelState();
        ModelState& model = model_;
        // The model is filled from the configuration alone, with its band entered both as the
        // current band and as the modem's; no read from the modem comes first.
        model.table = TableOf(config);
        model.currentBand = config.band;
        model.modemBand = config.band;
        model.comPort = portNumber_;
        if (target_.remote) {
            RemoteState state = remoteState();
            auto remote =
                std::make_unique<QuietRemote>(RemoteExchange::Operation::Write, model, state);
            // A remote write ends with its message only: it succeeded when that says so.
            const bool ended = exchange(std::move(remote), RemoteExchange::portUse(model), message,
                                        std::string(RemoteText::AllWritten));
            return ended;
        }
        return exchange(std::make_unique<QuietWrite>(model, std::function<void()>()), localUse(),
                        message);
    }

    bool linkTest(const LinkTestOrder& order, LinkTestFigures& figures,
                  std::string& message) override {
        // The link test does not go through exchange(), so it clears the failure fields itself.
        // Otherwise the text of an earlier failure would make this test fail as well.
        failure_.clear();
        failureNumber_ = 0;
        LinkTestSession session(engine_);
        const LinkTestRun run = FirstTextRun(order.target, order.sysCode, order.pwSavOff,
                                             order.baudRadio, portNumber_, order.frames);
        QEventLoop loop;
        QObject::connect(&session, &LinkTestSession::ended, &loop, &QEventLoop::quit);
        // Ctrl+C: the test ends at its next tick, with the figures so far.
        CliInterrupt interrupt;
        QObject::connect(&interrupt, &CliInterrupt::interrupted, &session, [&] {
            figures.interrupted = true;
            session.stop();
        });
        // Wait only after a successful start: the loop is left through the session's ended signal,
        // and a test that never started gives no reason to expect one.
        if (session.start(run)) {
            loop.exec();
        }
        // Copied before the failure is looked at, so a test cut short by a port failure still
        // hands back its counts.
        figures.sent = session.LinkTestTxCount();
        figures.received = session.LinkTestRxCount();
        figures.statistics = session.statistics();
        if (!failure_.isEmpty()) {
            message = failure_.toStdString() + missingDevice();
            return false;
        }
        return true;
    }

    bool survey(const SurveyRequest& request, const SurveyProgress& progress,
                std::vector<SurveyResult>& results, bool& interrupted,
                std::string& message) override {
        // The request is the caller's and constant; the copy takes the port number this session
        // was opened on, whatever the caller entered.
        SurveyRequest own = request;
        own.portNumber = portNumber_;
        auto owned = std::make_unique<SurveyExchange>(own);
        // A plain pointer for the connections below, because ownership moves into exchange() and
        // on to the engine at the end of this method.
        SurveyExchange* survey = owned.get();
        QObject::connect(survey, &SurveyExchange::waiting,
                         [&progress](int index, int count, int target, qint64 leftMs) {
                             if (progress.waiting) {
                                 progress.waiting(index, count, target, leftMs);
                             }
                         });
        results.clear();
        QObject::connect(survey, &SurveyExchange::targetDone,
                         [&progress, &results](const SurveyResult& result) {
                             // Results are gathered one target at a time, so those finished before
                             // a failure or Ctrl+C are in the caller's list even when the survey
                             // stops early.
                             results.push_back(result);
                             if (progress.done) {
                                 progress.done(result);
                             }
                         });
        // However many answered, a survey that ran to its end (or to Ctrl+C) succeeded.
        QObject::connect(survey, &SurveyExchange::ended, [this](bool) { done_ = true; });
        interrupted = false;
        CliInterrupt interrupt;
        // The survey is also the context object of this connection, so Qt drops it when the
        // exchange is destroyed and a late Ctrl+C cannot reach a dead pointer. The target in
        // progress is finished first.
        QObject::connect(&interrupt, &CliInterrupt::interrupted, survey, [survey, &interrupted] {
            interrupted = true;
            survey->stopAfterTarget();
        });
        return exchange(std::move(owned), SurveyExchange::portUse(portNumber_), message);
    }

private:
    // The window names no device; the shell user is told which one is missing ("COM 9 is
    // /dev/ttyS4: no such device" on a line of its own). Empty when the port did not fail
    // to open or its device is there.
    std::string missingDevice() const {
        // Both conditions are needed: the failure must carry the invalid number, and this
        // session's own port number must be one PortMap can turn into a path.
        if (failureNumber_ != kInvalidPortNumber || !PortMap::isValidNumber(portNumber_)) {
            return {};
        }
        const QString path = PortMap::devicePath(portNumber_);
        if (path.isEmpty() || QFileInfo::exists(path)) {
            return {};
        }
        // Only a user who chose a port by number is shown that number. With a device path the
        // number is kAttachedPort, which the user never typed, so the path stands alone.
        const QString device = target_.kind == LinkTarget::Kind::Port
                                   ? QStringLiteral("COM %1 is %2").arg(portNumber_).arg(path)
                                   : path;
        return "\n" + device.toStdString() + ": no such device";
    }

    void fail(const QString& text) {
        // The first failure wins. Later ones are often consequences of it, and the message should
        // name the cause; exchange() and linkTest() empty the text before each run.
        if (failure_.isEmpty()) {
            failure_ = text;
        }
    }

    LinkEngine::PortUse localUse() const {
        LinkEngine::PortUse use;
        use.portNumber = portNumber_;
        use.settleMs = kOpenSettleMs;
        return use;
    }

    // The address dialog's state after an OK with the options' texts.
    RemoteState remoteState() const {
        // The texts go in unparsed, with the digipeater block already built in the target. The
        // confirmed result and an attempt count of 0 make the state look like a dialog just closed
        // with OK.
        RemoteState state;
        state.RemoteSystemText = target_.remoteSystem;
        state.RemoteDigiText = target_.remoteDigi;
        state.RemoteTargetText = target_.remoteTarget;
        state.RemotePwSavOffText = target_.remotePwSavOff;
        state.DigiAddressBlock = target_.digiBlock;
        state.RemoteAttempt = 0;
        state.RemoteDialogResult = RemoteState::kDialogConfirmed;
        return state;
    }

    // Runs one exchange to its end. `success`, when given, is the final message that means
    // the exchange succeeded (an exchange that reports its outcome by its message alone).
    bool exchange(std::unique_ptr<LinkExchange> exchange, const LinkEngine::PortUse& use,
                  std::string& message, const std::string& success = {}) {
        // Everything the handlers write is reset before the engine starts, since signals may
        // arrive while run() is still executing. Without this, fail() would keep the text of the
        // previous exchange.
        done_ = false;
        failure_.clear();
        failureNumber_ = 0;
        lastMessage_.clear();
        QEventLoop loop;
        const auto connection =
            QObject::connect(&engine_, &LinkEngine::idleChanged, [&loop](bool idle) {
                if (idle) {
                    loop.quit();
                }
            });
        const bool running = engine_.run(std::move(exchange), use);
        // An exchange may already be over when run() returns. Its idle signal then came before the
        // loop was running, where quit() has no effect, so entering the loop would wait for a
        // signal that is already past.
        if (running && !engine_.idle()) {
            loop.exec();
        }
        // The handler holds a reference to the local loop, so it must be gone before this method
        // returns; the engine lives on and will signal idle again.
        QObject::disconnect(connection);
        // Here the final message replaces whatever done_ held: an exact match with the success
        // text passes, and any other last message means failure. A recorded failure skips the
        // comparison and decides below.
        if (!success.empty() && failure_.isEmpty()) {
            done_ = lastMessage_.toStdString() == success;
        }
        // The failure text has priority. Without one, the engine's last message explains why the
        // exchange did not complete, and a missing device adds a second line.
        if (!failure_.isEmpty() || !done_) {
            message = (failure_.isEmpty() ? lastMessage_ : failure_).toStdString();
            message += missingDevice();
            return false;
        }
        message = lastMessage_.toStdString();
        return true;
    }

    std::unique_ptr<SimulatorMode> simulator_;
    LinkEngine engine_;
    HistoryStore history_;
    std::unique_ptr<HistoryRecorder> recorder_;
    bool historyFailed_ = false;
    LinkTarget target_;
    // What the exchanges work on; they refer to it, so it outlives them.
    ModelState model_;
    RemoteState remote_;
    int portNumber_;
    bool done_ = false;
    QString failure_;
    int failureNumber_ = 0;
    QString lastMessage_;
};

} // namespace

// Opens nothing on the line itself: it resolves the target to a port number, builds the port
// object and returns a session that owns them. Null comes back only when the simulator cannot be
// set up, with the reason in `message`.
std::unique_ptr<ModemSession> OpenModemSession(const LinkTarget& target, std::ostream& err,
                                               std::string& message) {
    std::unique_ptr<SimulatorMode> simulator;
    int portNumber = target.port;
    switch (target.kind) {
    case LinkTarget::Kind::Port:
        break;
    case LinkTarget::Kind::Device:
        // The engine knows ports by number only, so the path is mapped onto kAttachedPort, and
        // missingDevice() later finds the same path through PortMap.
        PortMap::setOverride(kAttachedPort, target.device);
        portNumber = kAttachedPort;
        break;
    case LinkTarget::Kind::Simulator: {
        simulator = std::make_unique<SimulatorMode>();
        QString error;
        // Attaching is tried only after preparing succeeded, and both write to the same error
        // text, so the message belongs to the step that failed.
        if (!simulator->prepare(target.simulator, &error,
                                {QStringLiteral("address=2,system=1,echo")}) ||
            !simulator->attach(kAttachedPort, &error)) {
            message = error.toStdString();
            return nullptr;
        }
        portNumber = kAttachedPort;
        break;
    }
    }
    std::unique_ptr<SerialPort> port = std::make_unique<QtSerialPort>();
    // The port is wrapped in both cases; only with tracing asked for does the wrapper get a
    // SerialTrace, which writes to err.
    if (target.trace) {
        port = std::make_unique<TracingSerialPort>(std::move(port),
                                                   std::make_unique<SerialTrace>(err));
    } else {
        port = std::make_unique<TracingSerialPort>(std::move(port));
    }
    // The simulator moves into the session so that it lasts as long as the engine using its port;
    // for a port or device target the pointer is null.
    return std::make_unique<EngineSession>(std::move(port), target, portNumber,
                                           std::move(simulator), err);
}
