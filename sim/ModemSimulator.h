#pragma once
// A simulated QZ4T modem on a pseudo-terminal.
//
// It holds eight channels (the factory defaults of its band at start), answers local read
// requests with the 58-character answer and acknowledges local write frames with one character
// 16 x band + 6. The line runs at 9600 baud both ways: its output is paced at 10 bits per
// byte, and a byte that arrives counts as received only once the line could have carried it,
// one byte time after it arrived or after the byte before it was received, whichever is later
// (so a 58-character write frame takes about 60 ms to reach the modem). It runs on the event
// loop of the thread that creates it, so a test can drive it and the utility's serial port
// side by side.
//
// Write frames: a frame whose 56 characters are not all upper-case hexadecimal, whose checksum
// does not match or whose channel is not 0..7 is neither stored nor acknowledged (a real modem
// ignores a frame garbled on the line, and the utility reports that nothing came back). A frame
// of another band than the modem's is acknowledged (the acknowledgement tells the utility the
// modem's band) but not stored. lastFrame() and writeFrameCount() count every frame received.
//
// Faults (setFault), each either at every channel or at one channel only:
//   Silence           no answer to a read request, no acknowledgement of a write frame
//   Answer57Chars     the read answer without its last character
//   Answer59Chars     the read answer followed by one more character (0x0D)
//   LowerCaseHex      the read answer's hexadecimal digits in lower case
//   BadChecksum       the read answer's checksum low byte with its lowest bit inverted
//   WrongChannel      the read answer names the next channel (c + 1 modulo 8), checksum right
//   Band0, Band9      the modem reports band 0 (or 9) in its read answers and acknowledgements
//   AckLowNibbleNot6  acknowledgement 16 x band + 5
//   TwoCharAck        acknowledgement 16 x band + 6 followed by 0x0D
//   AckOtherBand      acknowledgement 16 x otherBand() + 6 (band 7, or band 3 for a band-7 modem)
//   LateAnswer        answer or acknowledgement sent lateDelay() ms after the request (400 ms
//                     by default, past the utility's 150 and 250 ms windows)
//   HangUp            read: the first 29 characters of the answer, then the line hangs up;
//                     write: the line hangs up at once, the frame is not stored. The simulator
//                     is stopped afterwards (start() opens a new pseudo-terminal).
//   StoreChangedByte  write: the frame is acknowledged as usual, but the channel is stored
//                     with its own address (field 15) one higher (0 after 255), as a modem
//                     whose memory took a byte wrongly; a read afterwards shows it
// The local faults concern the local frames only.
//
// Radio network: distant modems added with addDistantModem() sit behind the local modem. A
// frame that begins with an address header is forwarded over the radio and answered only by
// the distant modem it addresses, after the delay of its path; see RadioNetwork.h for the
// frames, the echo mode of the link test and the faults of a distant modem.
//
// A line quiet for qz4tsim::kQuietMs ends whatever frame has begun: a link-test frame is then
// complete, and what is left of a broken frame is dropped, so it cannot swallow the next one.

#include "ModemFrames.h"
#include "PseudoTerminal.h"
#include "RadioNetwork.h"

#include "core/model/ChannelTable.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class ModemSimulator : public QObject {
    Q_OBJECT
public:
    enum class Fault {
        None,
        Silence,
        Answer57Chars,
        Answer59Chars,
        LowerCaseHex,
        BadChecksum,
        WrongChannel,
        Band0,
        Band9,
        AckLowNibbleNot6,
        TwoCharAck,
        AckOtherBand,
        LateAnswer,
        HangUp,
        StoreChangedByte
    };

    static constexpr int kDefaultLateDelayMs = 400;
    static constexpr qint64 kNsPerByte = 1041667; // 10 bits at 9600 baud
    static constexpr int kMaxPendingOutput = 65536;
    static constexpr int kMaxPendingInput = 65536; // more is lost, as a UART's overrun loses it
    static constexpr int kHangUpDelayMs = 20;      // after the last character of a cut-off answer

    explicit ModemSimulator(int band = 3, QObject* parent = nullptr);
    ~ModemSimulator() override;

    // Opens a pseudo-terminal (and the symbolic link, when given); false and errorString() on
    // failure. A running simulator is stopped first.
    bool start(const QString& symlinkPath = QString());
    void stop();
    bool isRunning() const { return pty_.isOpen(); }
    // The path a serial port opens: the symbolic link when one was made, else the pty slave.
    QString devicePath() const;
    QString slavePath() const { return pty_.slavePath(); }
    QString errorString() const { return error_; }

    int band() const { return band_; }
    // The band the modem reports and checks write frames against; the channels keep their
    // values (loadDefaults() fills them with the band's defaults).
    void setBand(int band) { band_ = band; }
    void loadDefaults();
    int otherBand() const { return band_ == 7 ? 3 : 7; }
    // The modem's memory: fields 1..26 of each channel are what it answers and holds.
    qz4t::ChannelTable& channels() { return table_; }
    const qz4t::ChannelTable& channels() const { return table_; }
    // A ".rmn" line: its band and its channels become the modem's. False and errorString()
    // when the file cannot be read or its line is not valid.
    bool loadConfigFile(const QString& path);

    // -1: at every channel; otherwise only at requests and frames for that channel.
    void setFault(Fault fault, int channel = -1);
    Fault fault() const { return fault_; }
    int faultChannel() const { return faultChannel_; }
    void setLateDelay(int ms) { lateDelayMs_ = ms; }
    int lateDelay() const { return lateDelayMs_; }
    // On by default: about 1.04 ms per byte, as on a 9600-baud line. Sets the pacing of both
    // directions; setReceivePacing() afterwards changes the receiving side alone.
    void setPacing(bool on);
    bool pacing() const { return pacing_; }
    // The receiving side: bytes are taken in at the line's rate, not as soon as they arrive.
    // Turning it off hands what is still waiting to the modem at once.
    void setReceivePacing(bool on);
    bool receivePacing() const { return receivePacing_; }

    // Sends bytes to the line as if the modem had sent them (paced like its answers).
    void injectOutput(const QByteArray& bytes) { send(bytes); }

    // A distant modem behind this one; nullptr and errorString() when its file cannot be
    // loaded. The simulator owns it; the pointer stays valid while the simulator lives.
    qz4tsim::DistantModem* addDistantModem(const qz4tsim::DistantModemConfig& config);
    // The modem at that address with that system code, or nullptr.
    qz4tsim::DistantModem* distantModem(int address, int systemCode) const;
    const std::vector<std::unique_ptr<qz4tsim::DistantModem>>& distantModems() const {
        return distant_;
    }
    // Remote frames received (for any address, answered or not).
    int remoteFrameCount() const { return remoteFrames_; }

    int readRequestCount() const { return readRequests_; }
    int writeFrameCount() const { return writeFrames_; }
    // The last write frame received for a channel, byte-exact; empty when none.
    QByteArray lastFrame(int channel) const;

    static QString faultName(Fault fault);
    static std::optional<Fault> faultFromName(const QString& name);
    static QStringList faultNames();

signals:
    // Every frame recognised on the line (read requests and write frames), byte-exact.
    void frameReceived(QByteArray frame);
    // The line was hung up by the HangUp fault.
    void hungUp();

private:
    void onReadable();
    void dispatch(const qz4tsim::IncomingFrame& frame);
    void answerRead(const qz4tsim::IncomingFrame& frame);
    void acceptWrite(const qz4tsim::IncomingFrame& frame);
    void forwardRemote(const qz4tsim::IncomingFrame& frame);
    void takeFrames(bool quiet);
    void receive(const QByteArray& bytes);
    void takeInReceived();

    Fault faultAt(int channel) const;
    int reportedBand(Fault fault) const;

    void send(const QByteArray& bytes, bool hangUpAfter = false);
    void sendLater(const QByteArray& bytes, int delayMs);
    void pump();
    void hangUp();
    void dropNotifier();

    int band_;
    qz4t::ChannelTable table_;
    Fault fault_ = Fault::None;
    int faultChannel_ = -1;
    int lateDelayMs_ = kDefaultLateDelayMs;
    bool pacing_ = true;
    int readRequests_ = 0;
    int writeFrames_ = 0;
    std::array<QByteArray, qz4t::kChannelCount> lastFrames_;
    std::vector<std::unique_ptr<qz4tsim::DistantModem>> distant_;
    int remoteFrames_ = 0;
    QTimer quietTimer_; // a quiet line ends a link-test frame and drops a broken frame's remains

    PseudoTerminal pty_;
    std::unique_ptr<QSocketNotifier> notifier_;
    qz4tsim::FrameSplitter splitter_;
    QString error_;
    quint64 generation_ = 0; // changes at every start and stop; late answers of before are dropped

    QByteArray out_;
    bool hangUpWhenSent_ = false;
    QTimer paceTimer_;
    QElapsedTimer paceClock_;
    qint64 pacedSent_ = 0;

    bool receivePacing_ = true;
    QByteArray in_;              // arrived, not yet carried by the line
    std::deque<qint64> inDue_;   // for each byte of in_: when it counts as received (ns)
    qint64 lineFreeAt_ = 0;      // when the last byte taken from the line is received (ns)
    QElapsedTimer receiveClock_; // runs from construction
    QTimer receiveTimer_;
};
