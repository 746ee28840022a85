#pragma once
// The exchanges with the modem on the PC's serial port: the Read and Write commands,
// WriteTableToModem, the answer timer Timer1 and the link state (ComPort, LinkOperation,
// LinkChannel). A thin state machine over the frames of LinkFrames.h: it owns the port and
// the timer and reaches the window only through LinkHost, so it never opens a dialog itself.

#include "link/LinkFrames.h"

#include <QObject>
#include <QString>

#include <memory>

class QTimer;
class SerialPort;
namespace qz4t {
struct ModelState;
}

// What the exchanges need of the window around them.
class LinkHost {
public:
    virtual ~LinkHost() = default;

    virtual qz4t::ModelState& model() = 0;
    virtual void setMessage(const QString& text) = 0; // ErrMsg1
    virtual void beep() = 0;
    virtual bool isRemoteMode() const = 0;
    // ReadData and WriteData both enabled.
    virtual bool linkIdle() const = 0;
    virtual void EnableLinkButtons() = 0;
    virtual void DisableLinkButtons() = 0;
    virtual void setProgress(int linkChannel) = 0;
    virtual void resetProgress() = 0;
    virtual void showProgressFrames(bool shown) = 0;
    virtual void focusReadData() = 0;
    virtual void focusWriteData() = 0;
    // "Link Test" shown with its page `step` (0 "Step 1" .. 2 "Step 3").
    virtual bool linkTestPageShown(int step) const = 0;
    virtual void TableToForm() = 0;
    virtual void FormToTable() = 0;
    virtual void EncodePowerSave() = 0;
    virtual void LoadDefaults() = 0;
    virtual void CheckBandMenu() = 0;
    virtual void DisableModelMenu() = 0;
    virtual void disablePaste() = 0;
    // The modal box of a band mismatch (OK button, no icon); returns when it is closed.
    virtual void bandMismatchBox(const QString& text, const QString& title) = 0;
    // A port failure the user can mend, told in plain words beside its number.
    virtual void showPortAdvice(const QString& /*text*/) {}
};

// The remote exchanges: in remote mode they take over the Read and Write commands, and the
// answer timer's ticks that do not belong to a local exchange.
class RemoteBranch {
public:
    virtual ~RemoteBranch() = default;
    virtual void readCommand() = 0;
    virtual void writeCommand() = 0;
    virtual void timerTick() = 0;
};

class LocalLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kReadAnswerMs = 150;
    static constexpr int kWriteAckMs = 250;
    // The pause between opening the port and the first transmission; the window keeps
    // running meanwhile.
    static constexpr int kSettleMs = 50;
    static constexpr int kStartComPort = 1;
    static constexpr const char* kLineSettings = "9600,n,8,1";

    LocalLink(LinkHost& host, std::unique_ptr<SerialPort> port, QObject* parent = nullptr);
    ~LocalLink() override;

    // The Read and Write commands (ReadData/ReadData2, WriteData/WriteData2).
    void readCommand();
    void writeCommand();
    // Writes the table to the modem without reading the grid (the link test's steps). The
    // port must be open already.
    void WriteTableToModem();
    // One tick of Timer1 (public so that tests can drive the exchange without waiting).
    void tick();

    // Opens the port with ComPort and the line settings when it is closed; no pause. Throws
    // SerialFailure.
    void OpenLinkPort();
    // Closes the port if it is open (the port selector's OK).
    void closePort();
    // The window is closing: every pending exchange stops and the port is closed.
    void shutdown();

    // A local exchange (or its settling pause) is under way.
    bool exchangeRunning() const { return exchange_ != Exchange::None; }

    int ComPort() const { return comPort_; }
    void setComPort(int number) { comPort_ = number; }
    int LinkOperation() const { return linkOperation_; }
    void setLinkOperation(int operation) { linkOperation_ = operation; }
    int LinkChannel() const { return linkChannel_; }
    int LinkTestSysCode() const { return linkTestSysCode_; }
    int LinkTestPwSavOff() const { return linkTestPwSavOff_; }

    SerialPort& port() { return *port_; }
    QTimer* Timer1() const { return timer1_; }
    QTimer* settleTimer() const { return settleTimer_; }

    // The remote exchanges, once they exist (not owned).
    void setRemoteBranch(RemoteBranch* remote) { remote_ = remote; }

signals:
    // A read started from "Link Test"/"Step 1" has stored all eight channels: the
    // configuration is to be saved now (before the read's finish). Handlers must not throw.
    void readCompletedOnLinkTestStep1();
    // The eighth frame is acknowledged with "Link Test" shown on "Step 1" (the test
    // configuration is in the modem) or on "Step 3" (the saved configuration is back).
    void linkTestConfigured();
    void linkTestRestored();

private:
    enum class Exchange { None, Local };
    enum class Pending { None, Read, Write };

    void afterSettle();
    void startRead();
    void startWrite();
    void readAnswer(const QByteArray& answer);
    void writeAnswer(const QByteArray& answer);
    void ReadNextChannel();
    void WriteNextChannel();
    void finishRead();
    void finishWrite();
    // Ends a read or write on a refused answer or a failure of the tick.
    void endExchange(bool write);
    // Fails an exchange: the message of `step` for the failure being handled.
    void reportFailure(qz4t::LinkStep step);
    // A command or WriteTableToModem failed before its first frame went out: its message, the
    // link idle again (the Write command also gives the focus to WriteData).
    void abandonStart(qz4t::LinkStep step);
    bool openIfClosed();
    void sendFrame(const std::string& frame, int intervalMs);

    LinkHost& host_;
    std::unique_ptr<SerialPort> port_;
    QTimer* timer1_;
    QTimer* settleTimer_;
    RemoteBranch* remote_ = nullptr;
    Exchange exchange_ = Exchange::None;
    Pending pending_ = Pending::None;

    int comPort_ = kStartComPort; // ComPort
    int linkOperation_ = 0;       // LinkOperation
    int linkChannel_ = 0;         // LinkChannel
    int linkTestSysCode_ = 1;     // LinkTestSysCode
    int linkTestPwSavOff_ = 0;    // LinkTestPwSavOff
};

// The number of the failure being handled in a catch block: the port's own number, or
// kInternalFailure for anything that did not come from the port.
int CurrentFailureNumber();
