#pragma once
// The one exchange machine of the serial link. It owns the port, the answer timer Timer1 and
// "idle", runs one exchange at a time and reports every outcome by signals; it never looks at
// a window. An exchange is a LinkExchange: the engine opens the port for it, drives it with
// Timer1's ticks and the port's arrivals, and makes it idle again when it ends. The engine
// knows no kind of exchange: the local read, the local write and WriteTableToModem are in
// link/local/LocalLink.h, the remote ones in link/remote/, and a new kind is added the same
// way, without touching the engine.
//
// Front ends (the main window, a command-line tool, a test) start exchanges with run() (or the
// entries beside each kind), passing what the exchange needs (the model state, the port
// number, the link test's step), and subscribe to the signals.

#include "core/link/LinkFrames.h"
#include "core/link/LinkTestStep.h"
#include "link/engine/LinkTransfer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTimer;
class SerialPort;
class LinkEngine;
namespace qz4t {
struct ModelState;
}

// Where the window is to put the focus after an exchange (ReadData or WriteData, which pass it
// on to their twin on "Advanced").
enum class LinkFocus { None, ReadData, WriteData };

// One kind of exchange, driven by the engine. Every call runs on the engine's thread, between
// the engine's own steps; throwing from begin() or start() fails the start (see below).
class LinkExchange {
public:
    virtual ~LinkExchange() = default;

    // Runs before the link turns busy: the exchange's first steps (its message, taking the grid
    // into the table ...).
    virtual void begin(LinkEngine& engine) { (void)engine; }
    // The port is open (and has settled, when asked): send the first frame, arm Timer1.
    virtual void start(LinkEngine& engine) = 0;
    // Timer1 has fired (the engine has stopped it already).
    virtual void timerTick(LinkEngine& engine) = 0;
    // Bytes have arrived on the port; they are still there to be read. Exchanges that judge an
    // answer as soon as it is complete read them here.
    virtual void bytesArrived(LinkEngine& engine) { (void)engine; }
    // cancel() was called: the engine ends the exchange right after this (no tick follows).
    virtual void cancelled(LinkEngine& engine) { (void)engine; }

    // A failure while starting (begin, opening the port, start) is reported with the wording
    // of this step and ends the exchange; the focus then goes where focusAfterStartFailure()
    // says.
    virtual qz4t::LinkStep startFailureStep() const = 0;
    virtual LinkFocus focusAfterStartFailure() const { return LinkFocus::None; }

    // The configuration this exchange moves and how far it got, read by the engine when the
    // exchange ends (LinkEngine::transferEnded); nullptr for an exchange that moves none.
    virtual const LinkTransfer* transfer() const { return nullptr; }
};

class LinkEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int kReadAnswerMs = 150;
    static constexpr int kWriteAckMs = 250;
    // The pause between opening the port and the first transmission of the Read and Write
    // commands; the event loop keeps running meanwhile.
    static constexpr int kSettleMs = 50;
    static constexpr const char* kLineSettings = "9600,n,8,1";
    // With early completion, an answer that has come whole is judged once the line has stayed
    // quiet this long: three character times at 9600 baud (10 bits each, 3.1 ms), enough to
    // see a character that follows the answer's last one directly.
    static constexpr int kQuietMs = 3;

    // How an exchange wants the port.
    struct PortUse {
        bool open = true;   // open it with portNumber when it is closed (OpenLinkPort)
        bool settle = true; // pause before the first frame when it had to be opened
        int portNumber = 1; // ComPort
        // The length of that pause. With early completion it is also counted into the first
        // frame's answer window (the time-out then runs from the opening of the port).
        int settleMs = kSettleMs;
    };

    explicit LinkEngine(std::unique_ptr<SerialPort> port, QObject* parent = nullptr);
    ~LinkEngine() override;

    // ---- Front ends ----------------------------------------------------------------------

    // Any kind of exchange. False (and the exchange dropped) when the link is busy.
    bool run(std::unique_ptr<LinkExchange> exchange, const PortUse& use);

    // OpenLinkPort without the settling pause: opens the port with `portNumber` and the line
    // settings when it is closed. Throws SerialFailure.
    void OpenLinkPort(int portNumber);
    // Stops the running exchange at once (Escape, window close); the link is idle afterwards.
    void cancel();
    // Closes the port if it is open (the port selector's OK); never fails.
    void closePort();
    // The window is closing: the exchange is cancelled and the port closed.
    void shutdown();

    // No exchange (nor its settling pause) is under way.
    bool idle() const { return !exchange_; }

    // Judge answers as soon as they are complete and send the next frame at once, the answer
    // windows serving as time-outs (for front ends without a user watching the link; the
    // window keeps the fixed windows).
    void setEarlyCompletion(bool on) { earlyCompletion_ = on; }
    bool earlyCompletion() const { return earlyCompletion_; }

    // Link state (Parts of the link's own vocabulary).
    // The link test's page the window shows (the window keeps it current); the exchanges
    // consult it where their steps depend on it.
    void setLinkTestStep(LinkTestStep step) { linkTestStep_ = step; }
    LinkTestStep linkTestStep() const { return linkTestStep_; }
    int LinkOperation() const { return linkOperation_; }
    int LinkChannel() const { return linkChannel_; }
    int LinkTestSysCode() const { return linkTestSysCode_; }
    int LinkTestPwSavOff() const { return linkTestPwSavOff_; }

    // ---- Exchanges -----------------------------------------------------------------------

    SerialPort& port() { return *port_; }
    void setLinkOperation(int operation) { linkOperation_ = operation; }
    void setLinkChannel(int channel) { linkChannel_ = channel; }
    void setLinkTestMemo(int sysCode, int pwSavOff) {
        linkTestSysCode_ = sysCode;
        linkTestPwSavOff_ = pwSavOff;
    }
    // Discards the input, sends `frame` and arms Timer1 with `windowMs`.
    void sendFrame(const QByteArray& frame, int windowMs);
    // Arms (or re-arms) Timer1; the interval is scaled by the test seam below.
    void armTimer1(int windowMs);
    void stopTimer1();
    // A port failure (the number of the failure being handled) in the wording of `step`.
    void reportPortFailure(qz4t::LinkStep step);
    // A refused answer: its message, the beep.
    void reportRefusal(const QString& text, qz4t::LinkFailure failure);
    // The exchange is over: Timer1 stopped, the link idle, then the focus hint.
    void finish(LinkFocus focus = LinkFocus::None);

    // ---- Test seams ----------------------------------------------------------------------

    // One tick of Timer1, as if it had fired.
    void tick();
    QTimer* Timer1() const { return timer1_; }
    QTimer* settleTimer() const { return settleTimer_; }
    // Every interval handed to Timer1 (and the settling pause) is multiplied by `scale`;
    // tests and benchmarks shorten the windows with it. 1 in the product.
    void setTimerScale(double scale);
    double timerScale() const { return scale_; }

signals:
    void idleChanged(bool idle);
    // An exchange has begun (the link is busy from now on).
    void started();
    // The text for ErrMsg1.
    void message(const QString& text);
    void beepWanted();
    // The progress bars: the width for LinkChannel, back to rest, shown or hidden.
    void progress(int linkChannel);
    void progressReset();
    void progressFramesShown(bool shown);
    void focusWanted(LinkFocus focus);
    // A read has stored all eight channels and adopted the modem's band; `bandChanged` when it
    // differs from the band the table held before. Runs before the read's final message.
    void readFinished(bool bandChanged);
    // A read started on "Step 1" is complete: the configuration is to be saved now, before
    // the link turns idle.
    void readCompletedOnLinkTestStep1();
    // A write has ended through its own finish: all eight frames acknowledged (`complete`), or
    // a frame that could not be sent.
    void writeFinished(bool complete);
    // The eighth frame is acknowledged on "Step 1" (the test configuration is in the modem)
    // or on "Step 3" (the saved configuration is back).
    void linkTestConfigured();
    void linkTestRestored();
    // An answer or acknowledgement refused (after its message and beep).
    void refused(const QString& text, qz4t::LinkFailure failure);
    // The modem acknowledged with another band: it is CurrentBand now. The window adopts it
    // (model menu, defaults, paste); then the beep and the message follow, and
    // bandMismatchReported for the box.
    void bandMismatch(int band);
    void bandMismatchReported(const QString& text, const QString& title);
    // A failure of the port (or of anything else while a step ran), with its message.
    void portFailure(const QString& text, int number);
    // An exchange that moves a configuration (a local or remote read or write) has ended,
    // however it ended: after all its other signals, right before the link turns idle. For
    // records of what was read from and written to modems; start no exchange from it.
    void transferEnded(const LinkTransfer& transfer);
    // A configuration read within an exchange that reads several modems (a survey), as soon as
    // it has come; for records only (the modem history): the window's table is not involved.
    void transferReported(const LinkTransfer& transfer);

private:
    class Call;
    friend class Call;

    void onArrival();
    void afterSettle();
    void abandonStart();

    std::unique_ptr<SerialPort> port_;
    QTimer* timer1_;
    QTimer* settleTimer_;
    std::unique_ptr<LinkExchange> exchange_;
    // Ended exchanges, destroyed once no call into them is on the stack.
    std::vector<std::unique_ptr<LinkExchange>> retired_;
    int depth_ = 0;
    LinkTestStep linkTestStep_ = LinkTestStep::None;
    bool settling_ = false;
    // The settling pause just taken, still to be counted into the next answer window.
    int settleCreditMs_ = 0;
    bool earlyCompletion_ = false;
    bool inArrival_ = false;
    double scale_ = 1.0;

    int linkOperation_ = 0;    // LinkOperation
    int linkChannel_ = 0;      // LinkChannel
    int linkTestSysCode_ = 1;  // LinkTestSysCode
    int linkTestPwSavOff_ = 0; // LinkTestPwSavOff
};

// The number of the failure being handled in a catch block: the port's own number, or
// qz4t::kInternalFailure for anything that did not come from the port.
int CurrentFailureNumber();
