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

FrameSplitter::Match FrameSplitter::matchLocal(const QByteArray& buffer, bool,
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
    return buffer.size() >= kLocalFrameLength ? Match::No : Match::NeedMore;
}

namespace {

// Whether a complete, well-formed local frame starts somewhere after the first byte.
bool ContainsLocalFrame(const QByteArray& buffer) {
    for (int i = 1; i < buffer.size(); ++i) {
        if (buffer[i] != kLocalStart) {
            continue;
        }
        if (i + kLocalRequestLength <= buffer.size() && buffer[i + 1] == '0' &&
            buffer[i + kLocalRequestLength - 1] == kLocalEnd) {
            return true;
        }
        if (i + kLocalFrameLength <= buffer.size() &&
            buffer[i + kLocalFrameLength - 1] == kLocalEnd) {
            bool hex = true;
            for (int k = i + 1; k < i + kLocalFrameLength - 1 && hex; ++k) {
                hex = qz4t::UpperHexDigitValue(buffer[k]) >= 0;
            }
            if (hex) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool FrameSplitter::waitingForQuiet() const {
    IncomingFrame frame;
    return !buffer_.isEmpty() && matchRemote(buffer_, false, frame) == Match::NeedMore;
}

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
    if (buffer.size() < headerLength) {
        // A local frame that has come in whole is not taken for the rest of a header.
        return ContainsLocalFrame(buffer) ? Match::No : incomplete;
    }
    RemoteFrame& remote = frame.remote;
    remote.systemCode = byte(0) - kHeaderBase;
    remote.digipeaters.clear();
    for (int i = 2; i < headerLength - 1; ++i) {
        remote.digipeaters.push_back(byte(i));
    }
    remote.target = byte(headerLength - 1);
    const QByteArray payload = buffer.mid(headerLength);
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
    if (length < 0 && ContainsLocalFrame(buffer)) {
        // Not a header after all: bytes before a local frame (garbage, or the end of a broken
        // frame whose last character happened to look like a header).
        return Match::No;
    }
    if (length < 0) {
        if (!quiet) {
            return Match::NeedMore;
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
