#include "ModemFrames.h"

#include "core/model/TextHelpers.h"

#include <algorithm>

namespace qz4tsim {

void FrameSplitter::feed(const QByteArray& bytes) {
    buffer_.append(bytes);
    if (buffer_.size() > kMaxBuffered) {
        buffer_.remove(0, buffer_.size() - kMaxBuffered);
    }
}

const std::vector<FrameSplitter::Matcher>& FrameSplitter::matchers() {
    static const std::vector<Matcher> list{&FrameSplitter::matchLocal, &FrameSplitter::matchRemote};
    return list;
}

std::optional<IncomingFrame> FrameSplitter::next(bool quiet) {
    while (!buffer_.isEmpty()) {
        bool needMore = false;
        for (const Matcher matcher : matchers()) {
            IncomingFrame frame;
            switch (matcher(buffer_, quiet, frame)) {
            case Match::Yes:
                buffer_.remove(0, frame.bytes.size());
                return frame;
            case Match::NeedMore:
                needMore = true;
                break;
            case Match::No:
                break;
            }
        }
        if (needMore) {
            return std::nullopt;
        }
        buffer_.remove(0, 1); // no frame starts here
    }
    return std::nullopt;
}

FrameSplitter::Match FrameSplitter::matchLocal(const QByteArray& buffer, bool quiet,
                                               IncomingFrame& frame) {
    if (buffer.isEmpty() || buffer[0] != kLocalStart) {
        return Match::No;
    }
    const int limit = std::min<int>(static_cast<int>(buffer.size()), kLocalFrameLength);
    for (int i = 1; i < limit; ++i) {
        const char ch = buffer[i];
        if (ch == kLocalStart) {
            return Match::No; // a new frame starts before this one ended
        }
        if (ch != kLocalEnd) {
            continue;
        }
        const int length = i + 1;
        if (length == kLocalRequestLength && buffer[1] == '0') {
            const int digit = qz4t::UpperHexDigitValue(buffer[2]);
            frame.kind = FrameKind::LocalRead;
            frame.bytes = buffer.left(length);
            frame.channel = (digit >= 0 && digit < qz4t::kChannelCount) ? digit : -1;
            return Match::Yes;
        }
        if (length == kLocalFrameLength) {
            const int nibble = qz4t::UpperHexDigitValue(buffer[2]);
            frame.kind = FrameKind::LocalWrite;
            frame.bytes = buffer.left(length);
            frame.channel = (nibble >= 0 && nibble < qz4t::kChannelCount) ? nibble : -1;
            return Match::Yes;
        }
        return Match::No;
    }
    // A frame the line fell quiet in the middle of is not finished later.
    return buffer.size() >= kLocalFrameLength || quiet ? Match::No : Match::NeedMore;
}

namespace {

// The length of the well-formed local frame that starts at `at` and lies whole in the buffer
// (a read request as matchLocal takes it, or a write frame of hexadecimal digits); 0 when
// none does.
int LocalFrameAt(const QByteArray& buffer, int at) {
    const int size = static_cast<int>(buffer.size());
    if (buffer[at] != kLocalStart) {
        return 0;
    }
    if (at + kLocalRequestLength <= size && buffer[at + 1] == '0' &&
        buffer[at + 2] != kLocalStart && buffer[at + 2] != kLocalEnd &&
        buffer[at + kLocalRequestLength - 1] == kLocalEnd) {
        return kLocalRequestLength;
    }
    if (at + kLocalFrameLength > size || buffer[at + kLocalFrameLength - 1] != kLocalEnd) {
        return 0;
    }
    for (int k = at + 1; k < at + kLocalFrameLength - 1; ++k) {
        if (qz4t::UpperHexDigitValue(buffer[k]) < 0) {
            return 0;
        }
    }
    return kLocalFrameLength;
}

// Whether a whole local frame lies among the bytes an address header of `headerLength` would
// take (after its first byte). Such a header is line noise before that frame: a local request
// that follows noise at once is still answered at once. A local frame that would need bytes
// behind the header does not count: those belong to the remote frame (a write to target 3,
// 0x03, whose first block begins "0", a digit and 0x0D is no read request). The decision never
// depends on how the bytes came, as the frame must lie whole in the buffer.
bool LocalFrameInHeader(const QByteArray& buffer, int headerLength) {
    const int end = std::min(headerLength, static_cast<int>(buffer.size()));
    for (int i = 1; i < end; ++i) {
        const int length = LocalFrameAt(buffer, i);
        if (length > 0 && i + length <= headerLength) {
            return true;
        }
    }
    return false;
}

// Whether what came before the line fell quiet ends with a whole local frame, after the first
// byte: a header-like byte of noise before a request, not a link-test frame.
bool EndsWithLocalFrame(const QByteArray& buffer) {
    const int size = static_cast<int>(buffer.size());
    for (const int length : {kLocalRequestLength, kLocalFrameLength}) {
        if (size - length >= 1 && LocalFrameAt(buffer, size - length) == length) {
            return true;
        }
    }
    return false;
}

} // namespace

bool FrameSplitter::waitingForQuiet() const {
    return !buffer_.isEmpty();
}

// A frame of the radio network. Once its header is whole, it owns what follows until it is
// complete (the wake blocks of a read request, the eight blocks of a write frame) or the line
// falls quiet (a link-test frame), so the channel data of a write frame is never taken for a
// local frame, however it comes in pieces.
FrameSplitter::Match FrameSplitter::matchRemote(const QByteArray& buffer, bool quiet,
                                                IncomingFrame& frame) {
    const auto byte = [&buffer](int i) { return static_cast<std::uint8_t>(buffer[i]); };
    const Match incomplete = quiet ? Match::No : Match::NeedMore;
    if (buffer.isEmpty() || byte(0) < kHeaderBase || byte(0) > kHeaderBase + 63) {
        return Match::No;
    }
    if (buffer.size() < 2) {
        return incomplete;
    }
    const int hops = byte(1);
    if (hops < 1 || hops > kMaxDigipeaters + 1) {
        return Match::No;
    }
    const int headerLength = 2 + hops; // S, n + 1, D1..Dn, T
    if (LocalFrameInHeader(buffer, headerLength)) {
        return Match::No;
    }
    if (buffer.size() < headerLength) {
        return incomplete;
    }
    RemoteFrame& remote = frame.remote;
    remote.systemCode = byte(0) - kHeaderBase;
    remote.digipeaters.clear();
    for (int i = 2; i < headerLength - 1; ++i) {
        remote.digipeaters.push_back(byte(i));
    }
    remote.target = byte(headerLength - 1);
    const QByteArray payload =
        QByteArray::fromRawData(buffer.constData() + headerLength, buffer.size() - headerLength);
    int length = -1;
    static const QByteArray wake = WakeBlocks();
    if (payload.startsWith(wake)) {
        remote.kind = RemoteFrame::Read;
        length = headerLength + static_cast<int>(wake.size());
    } else if (payload.size() >= kWriteBlocksBytes) {
        bool blocks = true;
        for (int c = 0; c < qz4t::kChannelCount && blocks; ++c) {
            blocks = BlockSumMatches(payload.mid(c * kBlockBytes, kBlockBytes));
        }
        if (blocks || (quiet && payload.size() == kWriteBlocksBytes)) {
            remote.kind = RemoteFrame::Write;
            length = headerLength + kWriteBlocksBytes;
        }
    }
    if (length < 0) {
        if (!quiet) {
            return Match::NeedMore;
        }
        if (EndsWithLocalFrame(buffer)) {
            return Match::No;
        }
        remote.kind = RemoteFrame::LinkTest;
        length = static_cast<int>(buffer.size());
    }
    frame.kind = FrameKind::Remote;
    frame.bytes = buffer.left(length);
    remote.payload = frame.bytes.mid(headerLength);
    return Match::Yes;
}

WireBytes AnswerBytes(const qz4t::ChannelTable& table, int band, int channel) {
    WireBytes bytes{};
    bytes[0] = static_cast<std::uint8_t>((band * 16 + channel) & 0xFF);
    for (int field = 2; field <= qz4t::kRecordFields; ++field) {
        bytes[static_cast<std::size_t>(field - 1)] = table.at(channel, field);
    }
    SetChecksum(bytes);
    return bytes;
}

namespace {

int WireSum(const WireBytes& bytes) {
    int sum = 0;
    for (int i = 0; i < qz4t::kRecordFields; ++i) {
        sum += bytes[static_cast<std::size_t>(i)];
    }
    return sum;
}

} // namespace

void SetChecksum(WireBytes& bytes) {
    const int sum = WireSum(bytes);
    bytes[26] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
    bytes[27] = static_cast<std::uint8_t>(sum & 0xFF);
}

bool ChecksumMatches(const WireBytes& bytes) {
    return WireSum(bytes) == bytes[26] * 256 + bytes[27];
}

QByteArray EncodeAnswer(const WireBytes& bytes) {
    QByteArray answer;
    answer.reserve(kLocalFrameLength);
    answer.append(kAnswerStart);
    for (const std::uint8_t byte : bytes) {
        answer.append(qz4t::HexByte(byte).c_str());
    }
    answer.append(kAnswerEnd);
    return answer;
}

std::optional<WireBytes> DecodeWriteFrame(const QByteArray& frame) {
    if (frame.size() != kLocalFrameLength) {
        return std::nullopt;
    }
    WireBytes bytes{};
    for (int k = 0; k < kWireBytes; ++k) {
        const int high = qz4t::UpperHexDigitValue(frame[1 + 2 * k]);
        const int low = qz4t::UpperHexDigitValue(frame[2 + 2 * k]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return bytes;
}

} // namespace qz4tsim
