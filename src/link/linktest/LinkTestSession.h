#pragma once
// The link test's exchange: the test frame sent to a distant modem once per test period, each
// echo judged, the counters, the loss figures and the round trip kept. The window's Step 2
// and qz4t-cli (link-test, provision --link-test) drive it alike.
//
// A test holds the link engine from Start Test to its last tick, like any other exchange (the
// link is busy meanwhile); the session owns Timer3, the test period. Each tick judges what
// came in since the frame before, then sends the next frame, or ends the test when Stop was
// asked for (or the frames asked for are out). Port failures are reported through the engine
// (message, portFailure) in the wording of the Read command when starting and of the answer
// timer during the test.

#include "core/linktest/LinkTestFrames.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <optional>
#include <vector>

class LinkEngine;
class QTimer;

// What Start Test sends and how it is timed.
struct LinkTestRun {
    int sysCode = 1; // LinkTestSysCode
    std::vector<std::uint8_t> digipeaters;
    std::uint8_t target = 0;
    QByteArray text;      // as it goes on the line (line ends CR LF)
    int pwSavOff = 0;     // LinkTestPwSavOff (10 ms units)
    int baudRadio = 2;    // the radio rate code of channel 0 (the character time)
    int portNumber = 1;   // ComPort, opened without the settling pause when closed
    long long frames = 0; // the frames to send before the test ends by itself; 0: until stop()
};

// The run of a test without the window (qz4t-cli): the window's first text, no digipeater.
LinkTestRun FirstTextRun(int target, int sysCode, int pwSavOff, int baudRadio, int portNumber,
                         long long frames);

class LinkTestSession : public QObject {
    Q_OBJECT
public:
    explicit LinkTestSession(LinkEngine& engine, QObject* parent = nullptr);
    ~LinkTestSession() override;

    // Start Test: builds the frame, opens the port, computes the period and sends the first
    // frame. While a test is stopping (its last tick still to come) it goes on with the new
    // frame instead. False when another exchange holds the link or the port failed (reported
    // through the engine; a test that was stopping has then ended).
    bool start(const LinkTestRun& run);
    // Stop Test: the test ends at the next tick.
    void stop();
    // Counters Reset.
    void resetCounters();
    // The value echoes are judged against (the target box as it stands, the run's target
    // unless changed).
    void setEchoTarget(long long value) { echoTarget_ = value; }

    // The test holds the link (from Start Test to its last tick).
    bool running() const { return running_; }
    // Stop was asked for: the next tick ends the test.
    bool stopping() const { return running_ && stopping_; }

    const QByteArray& LinkTestFrame() const { return frame_; }
    long long LinkTestInterval() const { return interval_; }
    long long LinkTestTxCount() const { return txCount_; }
    long long LinkTestRxCount() const { return rxCount_; }
    const qz4t::LinkTestStatistics& statistics() const { return stats_; }

    // One tick of Timer3 (tests drive the session with it without waiting).
    void tick();
    QTimer* Timer3() const { return timer3_; }
    // Tests: Timer3's period instead of LinkTestInterval (which is still computed and kept).
    void setPeriodOverride(std::optional<int> ms) { periodOverride_ = ms; }

signals:
    // A frame went out (LinkTestTxCount has grown).
    void frameSent(long long sent);
    // A correct echo came in: its text (LinkTestRxCount has grown).
    void echoed(const QByteArray& text, long long received);
    // A frame was judged: the loss figures and the round trip have changed.
    void judged();
    // The counters and figures were reset.
    void countersReset();
    // The test has ended and released the link: stopped, its frames out, after a port
    // failure, or `cancelled` when the link took the port back (the window closing).
    void ended(bool cancelled);

private:
    class Hold;
    friend class Hold;

    void sendFrame();
    void judge(const QByteArray& received);
    void bytesArrived();
    void cancelled();
    void end(bool release);

    LinkEngine& engine_;
    QTimer* timer3_;
    bool running_ = false;
    bool stopping_ = false;
    bool frameInFlight_ = false;
    long long framesWanted_ = 0;
    QByteArray frame_; // LinkTestFrame
    QByteArray text_;  // the text an echo must carry
    long long echoTarget_ = 0;
    long long interval_ = 0; // LinkTestInterval
    long long txCount_ = 0;  // LinkTestTxCount
    long long rxCount_ = 0;  // LinkTestRxCount
    long long sentThisRun_ = 0;
    qz4t::LinkTestStatistics stats_;
    QElapsedTimer sentAt_;
    std::optional<long long> arrivedAfterMs_;
    std::optional<int> periodOverride_;
};
