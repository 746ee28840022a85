#pragma once
// The simulated radio network behind the local modem: distant modems that the local modem
// reaches over the radio.
//
// A frame that begins with an address header (byte 1 = system code + 0x40, 0x40..0x7F; byte 2
// = n + 1 with n = 0..8 digipeaters; then the n digipeater addresses; then the target address)
// is not a frame for the local modem: it forwards it over the radio, and only the distant modem
// with that target address and that system code answers, after hopDelayMs for every hop of the
// path (n + 1 hops, the digipeaters as the header names them; a digipeater need not be a modem
// of the network). What follows the header decides the kind of frame:
//   read request   two wake blocks (26 x 0x92, 0x0E, 0xD4); answered with the 225-byte read
//                  answer: the modem's address, then the 28-byte blocks of channels 0..7
//                  (byte 1 = 16 x band + channel, bytes 2..26 fields 2..26, bytes 27/28 the
//                  sum of bytes 1..26);
//   write frame    224 bytes, the eight channel blocks; stored when every block's sum matches
//                  and channel 0's block carries the modem's band, then acknowledged with 7
//                  bytes: the modem's address, 16 x band + 0, fields 2..6 of channel 0 as the
//                  modem now holds them. A frame of another band is not stored; its
//                  acknowledgement carries the modem's own band and the bytes 2..6 it was sent
//                  (so the utility learns the band). A frame whose sums do not all match is
//                  ignored;
//   link-test frame  anything else (the text of the link test); the frame ends when the line
//                  has been quiet for kQuietMs. A modem in echo mode answers with its address
//                  followed by the text.
// Read requests and write frames are recognised as soon as they are complete; a link-test
// frame once the line is quiet.
//
// Faults of a distant modem (DistantModemConfig):
//   silentFrames k   the first k frames addressed to it get no answer (then it answers)
//   fault            one of DistantFault, applied to the first faultCount answers (-1: all):
//     Silence        no answer at all
//     ShortAnswer    the read answer or acknowledgement without its last byte (224 / 6 bytes)
//     LongAnswer     one byte more (226 / 8 bytes)
//     WrongAddress   first byte address + 1 (1 after 255)
//     BadChecksum    read answer: the low sum byte of block badBlock (default 7) inverted
//                    in its lowest bit
//     Band9          read answer: band 9 in channel 0's block (its sum right)
//     AckOtherBand   acknowledgement: band nibble of another band (7, or 3 for a band-7
//                    modem); the channels are stored as usual
//     AckDiffers     acknowledgement: byte 3 (field 2) inverted in its lowest bit
//   echo             echo link-test frames (off by default)
//   echoLossEvery n  every n-th link-test frame is lost (0: none)
//   echoLossShare    share 0..1 of the link-test frames lost at random, drawn from echoSeed
//   echoFault        WrongText (the last character of the text changed) or OtherAddress
//                    (the echo's first byte address + 1), at every echo
//
// On the command line (qz4t-sim --distant SETTINGS, qz4t --simulator-distant=SETTINGS) a modem is a
// comma-separated list of settings, e.g. "address=2,system=1,band=5,echo,loss-every=3":
//   address=1..255 (required)  system=0..63 (default 1)  band=1..8 (default 3)
//   file=PATH (".rmn": band and channels)  delay=MS (per hop, default 200)
//   silent=K  fault=NAME  fault-count=N  bad-block=0..7
//   echo  loss-every=N  loss-share=0..1  seed=N  echo-fault=wrong-text|other-address
// A modem from band defaults has its system code and address in every channel (fields 14 and
// 15); one from a file holds the file's channels unchanged.

#include "core/model/ChannelTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <random>
#include <vector>

namespace qz4tsim {

enum class DistantFault {
    None,
    Silence,
    ShortAnswer,
    LongAnswer,
    WrongAddress,
    BadChecksum,
    Band9,
    AckOtherBand,
    AckDiffers,
};

enum class EchoFault { None, WrongText, OtherAddress };

QString DistantFaultName(DistantFault fault);
std::optional<DistantFault> DistantFaultFromName(const QString& name);
QStringList DistantFaultNames();
QString EchoFaultName(EchoFault fault);
std::optional<EchoFault> EchoFaultFromName(const QString& name);

struct DistantModemConfig {
    static constexpr int kDefaultHopDelayMs = 200;

    int address = 2;    // 1..255
    int systemCode = 1; // 0..63
    int band = 3;       // 1..8
    QString file;       // ".rmn" file with band and channels; empty: band defaults
    int hopDelayMs = kDefaultHopDelayMs;

    int silentFrames = 0;
    DistantFault fault = DistantFault::None;
    int faultCount = -1; // answers the fault applies to; -1: every one
    int badBlock = 7;

    bool echo = false;
    int echoLossEvery = 0;
    double echoLossShare = 0.0;
    unsigned echoSeed = 1;
    EchoFault echoFault = EchoFault::None;
};

// Reads "address=2,system=1,..." (see above); nullopt and `error` when a setting is wrong.
std::optional<DistantModemConfig> ParseDistantModem(const QString& text, QString* error);

// A remote frame as it arrived: the header's values and what followed it.
struct RemoteFrame {
    enum Kind { Read, Write, LinkTest };
    Kind kind = LinkTest;
    int systemCode = 0;
    std::vector<int> digipeaters;
    int target = 0;
    QByteArray payload; // after the header
};

class DistantModem {
public:
    // False and `error` when the file cannot be read.
    explicit DistantModem(const DistantModemConfig& config);
    bool load(QString* error);

    const DistantModemConfig& config() const { return config_; }
    DistantModemConfig& config() { return config_; }
    int address() const { return config_.address; }
    int systemCode() const { return config_.systemCode; }
    int band() const { return band_; }
    void setBand(int band) { band_ = band; }
    qz4t::ChannelTable& channels() { return table_; }
    const qz4t::ChannelTable& channels() const { return table_; }

    bool addressedBy(const RemoteFrame& frame) const {
        return frame.target == config_.address && frame.systemCode == config_.systemCode;
    }

    struct Reply {
        QByteArray bytes; // empty: no answer
        int delayMs = 0;
    };
    // What the modem sends back for a frame addressed to it.
    Reply receive(const RemoteFrame& frame);

    // Counters and the last things seen, for tests.
    int framesReceived() const { return frames_; }
    int readRequests() const { return reads_; }
    int writeFrames() const { return writes_; }
    int linkTestFrames() const { return linkTests_; }
    int echoesSent() const { return echoes_; }
    int echoesLost() const { return lost_; }
    std::vector<int> lastPath() const { return lastPath_; }
    QByteArray lastWriteFrame() const { return lastWrite_; } // the 224 bytes

private:
    QByteArray readAnswer(bool faulty);
    QByteArray writeAck(const QByteArray& blocks, bool faulty);
    QByteArray echo(const QByteArray& text);
    QByteArray applyLength(QByteArray answer, bool faulty) const;
    int faultyAddress() const;

    DistantModemConfig config_;
    int band_;
    qz4t::ChannelTable table_;
    std::mt19937 random_;
    int frames_ = 0;
    int reads_ = 0;
    int writes_ = 0;
    int linkTests_ = 0;
    int echoes_ = 0;
    int lost_ = 0;
    int faultsApplied_ = 0;
    std::vector<int> lastPath_;
    QByteArray lastWrite_;
};

// The frame bytes of the radio protocol, shared by the splitter and the modems.
constexpr int kHeaderBase = 0x40;
constexpr int kMaxHeaderSystemCode = 63;
constexpr int kMaxDigipeaters = 8;
constexpr int kWakeBlockBytes = 28;
constexpr int kBlockBytes = 28;
constexpr int kWriteBlocksBytes = qz4t::kChannelCount * kBlockBytes; // 224
constexpr int kQuietMs = 30;

QByteArray WakeBlocks(); // the two wake blocks of a read request
// The block of one channel of a modem of `band` (byte 1 = 16 x band + channel).
QByteArray ChannelBlockBytes(const qz4t::ChannelTable& table, int band, int channel);
bool BlockSumMatches(const QByteArray& block);

} // namespace qz4tsim
