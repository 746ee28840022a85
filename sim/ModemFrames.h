#pragma once
// The modem's side of the line: splitting what arrives into frames, decoding write frames and
// building read answers.
//
// Incoming bytes are kept in a bounded buffer and handed to a list of frame matchers, each of
// which recognises one kind of frame at the start of the buffer. Bytes that no matcher can
// start a frame with are dropped one by one, so garbage and the remains of broken frames are
// skipped until the next frame starts. New kinds of frame are added as new matchers.
//
// A frame that has no end marker of its own (the link-test frame of the radio network, see
// RadioNetwork.h) ends when the line falls quiet: its matcher waits for more until the owner
// of the splitter calls next(true) after a quiet spell. A quiet spell ends every other frame
// too: what is left of a frame the line fell quiet in the middle of is dropped, so nothing of
// it is taken for the start of the next one.
//
// The frames do not depend on how the bytes come in: whole, a byte at a time or in pieces of
// any size, the same bytes and quiet spells give the same frames (a matcher decides only on
// bytes that no later byte can change).

#include "RadioNetwork.h"

#include "core/model/ChannelTable.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qz4tsim {

constexpr char kLocalStart = 0x03;
constexpr char kLocalEnd = 0x0D;
constexpr int kLocalFrameLength = 58; // read answer and write frame alike
constexpr int kLocalRequestLength = 4;
constexpr int kWireBytes = 28; // B1..B28 of a read answer or a write frame

// The characters a read answer starts and ends with (the utility does not examine them).
constexpr char kAnswerStart = 0x03;
constexpr char kAnswerEnd = 0x0D;

enum class FrameKind {
    LocalRead,  // 0x03, "0", channel digit "0".."7", 0x0D
    LocalWrite, // 0x03, 56 characters, 0x0D
    Remote,     // an address header and what follows it (RadioNetwork.h)
};

struct IncomingFrame {
    FrameKind kind = FrameKind::LocalRead;
    QByteArray bytes;   // the frame, byte-exact
    int channel = -1;   // the channel it names, -1 when it names none that can be read
    RemoteFrame remote; // FrameKind::Remote: the header's values and the payload
};

class FrameSplitter {
public:
    static constexpr int kMaxBuffered = 4096;

    void feed(const QByteArray& bytes);
    // The next complete frame, if any; garbage before it is dropped. `quiet`: nothing has
    // arrived for a while, so a frame without an end marker ends with what has come, and any
    // other unfinished frame is dropped; once next(true) has given nothing, nothing is left.
    std::optional<IncomingFrame> next(bool quiet = false);
    // A frame has begun that only more bytes or a quiet line can end.
    bool waitingForQuiet() const;
    int buffered() const { return static_cast<int>(buffer_.size()); }
    void clear() { buffer_.clear(); }

private:
    enum class Match { No, NeedMore, Yes };
    using Matcher = Match (*)(const QByteArray& buffer, bool quiet, IncomingFrame& frame);

    static Match matchLocal(const QByteArray& buffer, bool quiet, IncomingFrame& frame);
    static Match matchRemote(const QByteArray& buffer, bool quiet, IncomingFrame& frame);

    static const std::vector<Matcher>& matchers();

    QByteArray buffer_;
};

using WireBytes = std::array<std::uint8_t, kWireBytes>;

// B1..B28 of channel c as a modem of `band` answers it: B1 = 16 x band + channel, B2..B26 the
// fields 2..26, B27/B28 the sum of B1..B26.
WireBytes AnswerBytes(const qz4t::ChannelTable& table, int band, int channel);
// Recomputes B27 and B28 from B1..B26.
void SetChecksum(WireBytes& bytes);
// The sum B1 + ... + B26 compared with B27 x 256 + B28.
bool ChecksumMatches(const WireBytes& bytes);

// kAnswerStart, the 28 bytes as upper-case hexadecimal, kAnswerEnd.
QByteArray EncodeAnswer(const WireBytes& bytes);

// The 28 bytes of a 58-character write frame; nullopt when a character in positions 2..57 is
// not upper-case hexadecimal.
std::optional<WireBytes> DecodeWriteFrame(const QByteArray& frame);

} // namespace qz4tsim
