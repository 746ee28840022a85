#pragma once
// What the fuzz targets of the simulator's splitter check.
//
// CheckCleanRequestIsNext: whatever came before, once the line has fallen quiet, a clean local
// read request is the next frame, and the last.
//
// CheckLineSession: a session as the utility's side puts it on the line, built from the input:
// local read requests and write frames, remote read requests, write frames and link-test
// frames behind their address headers, garbage and frames cut short, each followed by a quiet
// spell (the utility waits for an answer) or, now and then, by the next one at once. The line
// carries it in pieces of the sizes it hands the simulator (one byte at a time as a paced line
// does, a few bytes, a whole read of the pseudo-terminal). The splitter must give the same
// frames, in the same stretches between quiet spells, as when each stretch comes whole; a
// quiet spell leaves nothing behind; and a frame that starts after a quiet spell comes out
// whole and of its own kind, whatever went before it.

#include "FuzzCheck.h"
#include "sim/ModemFrames.h"
#include "sim/RadioNetwork.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

inline void CheckCleanRequestIsNext(qz4tsim::FrameSplitter& splitter, int channel) {
    using namespace qz4tsim;
    QByteArray request("\x03"
                       "0");
    request += static_cast<char>('0' + channel);
    request += '\r';
    splitter.feed(request);
    const std::optional<IncomingFrame> frame = splitter.next();
    FUZZ_CHECK(frame.has_value());
    FUZZ_CHECK(frame->kind == FrameKind::LocalRead && frame->bytes == request);
    FUZZ_CHECK(frame->channel == channel);
    FUZZ_CHECK(!splitter.next().has_value() && splitter.buffered() == 0);
}

namespace linesession {

// The input: the session from its front, and from its back the sizes of the pieces the line
// hands over (the last byte: how many bytes before it hold the sizes, taken in turn; none:
// one byte at a time, as a paced line does).
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data) {
        const std::size_t sizes =
            size > 0 ? std::min<std::size_t>(data[size - 1] % 64, size - 1) : 0;
        end_ = size > 0 ? size - 1 - sizes : 0;
        sizes_ = data + end_;
        sizeCount_ = sizes;
    }
    bool empty() const { return at_ >= end_; }
    std::uint8_t front() { return at_ < end_ ? data_[at_++] : 0; }
    std::uint8_t pieceSize() { return sizeCount_ == 0 ? 0 : sizes_[nextSize_++ % sizeCount_]; }

private:
    const std::uint8_t* data_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    const std::uint8_t* sizes_ = nullptr;
    std::size_t sizeCount_ = 0;
    std::size_t nextSize_ = 0;
};

// What a stretch of the line, up to a quiet spell, must give first; nothing when the session
// makes no promise for it (it starts with garbage).
struct Expected {
    qz4tsim::FrameKind kind = qz4tsim::FrameKind::LocalRead;
    qz4tsim::RemoteFrame::Kind remoteKind = qz4tsim::RemoteFrame::LinkTest;
    QByteArray bytes;
};

struct Stretch {
    QByteArray bytes;
    std::optional<Expected> first;
};

inline char Byte(int value) {
    return static_cast<char>(value & 0xFF);
}

inline QByteArray Header(Input& in) {
    QByteArray header;
    header += Byte(qz4tsim::kHeaderBase + in.front() % (qz4tsim::kMaxHeaderSystemCode + 1));
    const int digipeaters = in.front() % (qz4tsim::kMaxDigipeaters + 1);
    header += Byte(digipeaters + 1);
    for (int i = 0; i < digipeaters + 1; ++i) { // the digipeaters, then the target
        header += Byte(in.front());
    }
    return header;
}

// The eight channel blocks of a write frame: byte 1 of each is 16 x band + its channel (so the
// blocks never begin with the wake blocks of a read request), the rest is the input's, with
// its sum.
inline QByteArray Blocks(Input& in) {
    QByteArray blocks;
    for (int c = 0; c < qz4t::kChannelCount; ++c) {
        QByteArray block;
        int sum = 0;
        for (int i = 0; i < qz4t::kRecordFields; ++i) {
            const std::uint8_t byte =
                i == 0 ? static_cast<std::uint8_t>((in.front() & 0xF0) | c) : in.front();
            block += Byte(byte);
            sum += byte;
        }
        block += Byte(sum >> 8);
        block += Byte(sum);
        blocks += block;
    }
    return blocks;
}

// The text of the link test as the text box holds it: printable characters, CR and LF.
inline QByteArray Text(Input& in) {
    const int length = in.front();
    QByteArray text;
    for (int i = 0; i < length; ++i) {
        const std::uint8_t c = in.front();
        const bool control = (c < 0x20 && c != '\r' && c != '\n') || (c >= 0x7F && c < 0xA0);
        text += Byte(control ? c ^ 0x40 : c);
    }
    // 224 characters whose blocks add up are a write frame; so, once the line is quiet, are
    // any 224 characters (a garbled write frame). The text box can hold either, a session of
    // the link test does not send them.
    if (text.size() == qz4tsim::kWriteBlocksBytes) {
        text.chop(1);
    }
    if (text.size() > qz4tsim::kWriteBlocksBytes && qz4tsim::BlockSumMatches(text)) {
        text[0] = text[0] == 'a' ? 'b' : 'a';
    }
    return text;
}

inline bool UpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Whether a whole local frame starts inside the address header of `frame`. The splitter takes
// the bytes before it for line noise and answers the local frame, at once: noise on the line
// just before a request must not cost the answer. A header of such addresses is the price.
inline bool HeaderHoldsLocalFrame(const QByteArray& frame) {
    const int headerLength = 2 + static_cast<std::uint8_t>(frame[1]);
    for (int i = 1; i < headerLength; ++i) {
        if (frame[i] != qz4tsim::kLocalStart) {
            continue;
        }
        if (i + 3 < frame.size() && frame[i + 1] == '0' && frame[i + 2] != qz4tsim::kLocalStart &&
            frame[i + 2] != qz4tsim::kLocalEnd && frame[i + 3] == qz4tsim::kLocalEnd) {
            return true;
        }
        bool hex = i + qz4tsim::kLocalFrameLength - 1 < frame.size() &&
                   frame[i + qz4tsim::kLocalFrameLength - 1] == qz4tsim::kLocalEnd;
        for (int k = i + 1; hex && k < i + qz4tsim::kLocalFrameLength - 1; ++k) {
            hex = UpperHex(frame[k]);
        }
        if (hex) {
            return true;
        }
    }
    return false;
}

// One step of the session: a frame (with what it must come out as) or garbage.
inline std::pair<QByteArray, std::optional<Expected>> Step(Input& in, int kind) {
    using namespace qz4tsim;
    Expected expected;
    switch (kind) {
    case 0: {
        expected.kind = FrameKind::LocalRead;
        expected.bytes = QByteArray("\x03"
                                    "0");
        expected.bytes += Byte('0' + in.front() % qz4t::kChannelCount);
        expected.bytes += kLocalEnd;
        break;
    }
    case 1: {
        WireBytes bytes{};
        for (std::uint8_t& byte : bytes) {
            byte = in.front();
        }
        expected.kind = FrameKind::LocalWrite;
        expected.bytes = EncodeAnswer(bytes); // the same shape as a write frame
        break;
    }
    case 2:
        expected.kind = FrameKind::Remote;
        expected.remoteKind = RemoteFrame::Read;
        expected.bytes = Header(in) + WakeBlocks();
        break;
    case 3:
        expected.kind = FrameKind::Remote;
        expected.remoteKind = RemoteFrame::Write;
        expected.bytes = Header(in) + Blocks(in);
        break;
    case 4:
        expected.kind = FrameKind::Remote;
        expected.remoteKind = RemoteFrame::LinkTest;
        expected.bytes = Header(in) + Text(in);
        break;
    case 5: { // a frame cut short (the line hung up, the utility gave up)
        const std::pair<QByteArray, std::optional<Expected>> whole = Step(in, in.front() % 5);
        return {whole.first.left(in.front() % whole.first.size()), std::nullopt};
    }
    default: { // garbage
        QByteArray garbage;
        const int length = in.front() % 64;
        for (int i = 0; i < length; ++i) {
            garbage += Byte(in.front());
        }
        return {garbage, std::nullopt};
    }
    }
    if (expected.kind == FrameKind::Remote && HeaderHoldsLocalFrame(expected.bytes)) {
        return {expected.bytes, std::nullopt};
    }
    return {expected.bytes, expected};
}

inline std::vector<Stretch> Session(Input& in) {
    constexpr int kMaxSteps = 16;
    std::vector<Stretch> stretches(1);
    for (int step = 0; step < kMaxSteps && !in.empty(); ++step) {
        const std::uint8_t op = in.front();
        const auto [bytes, expected] = Step(in, op % 8);
        Stretch& stretch = stretches.back();
        const bool first = stretch.bytes.isEmpty();
        stretch.bytes += bytes;
        // A link-test frame ends with the quiet spell; anything after it at once is its text.
        if (first && expected &&
            ((op & 0x08) == 0 || expected->kind != qz4tsim::FrameKind::Remote ||
             expected->remoteKind != qz4tsim::RemoteFrame::LinkTest)) {
            stretch.first = expected;
        }
        if ((op & 0x08) == 0 && !stretch.bytes.isEmpty()) {
            stretches.emplace_back(); // the utility waits for an answer: the line falls quiet
        }
    }
    if (stretches.back().bytes.isEmpty()) {
        stretches.pop_back();
    }
    return stretches;
}

struct Taken {
    qz4tsim::IncomingFrame frame;
    std::size_t stretch;
};

inline bool Same(const Taken& a, const Taken& b) {
    const qz4tsim::RemoteFrame& x = a.frame.remote;
    const qz4tsim::RemoteFrame& y = b.frame.remote;
    return a.stretch == b.stretch && a.frame.kind == b.frame.kind &&
           a.frame.bytes == b.frame.bytes && a.frame.channel == b.frame.channel &&
           (a.frame.kind != qz4tsim::FrameKind::Remote ||
            (x.kind == y.kind && x.systemCode == y.systemCode && x.digipeaters == y.digipeaters &&
             x.target == y.target && x.payload == y.payload));
}

// The frames of the session, each stretch fed in pieces of the given sizes (none: whole).
template <typename PieceSize>
std::vector<Taken> Split(const std::vector<Stretch>& stretches, PieceSize pieceSize) {
    qz4tsim::FrameSplitter splitter;
    std::vector<Taken> taken;
    for (std::size_t s = 0; s < stretches.size(); ++s) {
        const QByteArray& bytes = stretches[s].bytes;
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype length = std::min<qsizetype>(pieceSize(), bytes.size() - at);
            splitter.feed(bytes.mid(at, length));
            at += length;
            while (std::optional<qz4tsim::IncomingFrame> frame = splitter.next()) {
                taken.push_back({std::move(*frame), s});
            }
        }
        while (std::optional<qz4tsim::IncomingFrame> frame = splitter.next(true)) {
            taken.push_back({std::move(*frame), s});
        }
        FUZZ_CHECK(splitter.buffered() == 0);
    }
    return taken;
}

} // namespace linesession

inline void CheckLineSession(const std::uint8_t* data, std::size_t size) {
    using namespace linesession;
    Input in(data, size);
    const std::vector<Stretch> stretches = Session(in);
    const std::vector<Taken> whole = Split(stretches, [] { return qsizetype(1) << 30; });
    const std::vector<Taken> pieces = Split(stretches, [&in]() -> qsizetype {
        const std::uint8_t b = in.pieceSize();
        if (b >= 0xF0) {
            return 1024; // one read of the pseudo-terminal
        }
        return b >= 0x80 ? 1 + (b & 0x3F) : 1 + (b & 0x03); // mostly a byte or a few
    });
    FUZZ_CHECK(whole.size() == pieces.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        FUZZ_CHECK(Same(whole[i], pieces[i]));
    }
    std::size_t next = 0;
    for (std::size_t s = 0; s < stretches.size(); ++s) {
        while (next < pieces.size() && pieces[next].stretch < s) {
            ++next;
        }
        if (!stretches[s].first) {
            continue;
        }
        const Expected& expected = *stretches[s].first;
        FUZZ_CHECK(next < pieces.size() && pieces[next].stretch == s);
        const qz4tsim::IncomingFrame& frame = pieces[next].frame;
        FUZZ_CHECK(frame.kind == expected.kind && frame.bytes == expected.bytes);
        FUZZ_CHECK(frame.kind != qz4tsim::FrameKind::Remote ||
                   frame.remote.kind == expected.remoteKind);
    }
}
