// The simulator's radio network: the splitter's remote matchers and the distant modems behind
// it, fed whatever the utility's side may send, in pieces of any size, with quiet spells
// between them. The buffer stays bounded; a remote frame is byte for byte its header and
// payload; only a modem of the network that the header addresses answers it, and it answers
// as a modem of its address does; a quiet spell leaves nothing behind; and after any garbage,
// a clean local read request is the next frame, and the last.

#include "FuzzCheck.h"
#include "SplitterChecks.h"
#include "sim/ModemFrames.h"
#include "sim/RadioNetwork.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace qz4tsim;

namespace {

std::uint8_t At(const QByteArray& bytes, int i) {
    return static_cast<std::uint8_t>(bytes[i]);
}

void CheckRemoteFrame(const IncomingFrame& frame) {
    const RemoteFrame& remote = frame.remote;
    const int n = static_cast<int>(remote.digipeaters.size());
    FUZZ_CHECK(remote.systemCode >= 0 && remote.systemCode <= kMaxHeaderSystemCode);
    FUZZ_CHECK(n <= kMaxDigipeaters);
    FUZZ_CHECK(frame.bytes.size() >= 3 + n);
    FUZZ_CHECK(At(frame.bytes, 0) == kHeaderBase + remote.systemCode);
    FUZZ_CHECK(At(frame.bytes, 1) == n + 1);
    for (int i = 0; i < n; ++i) {
        FUZZ_CHECK(At(frame.bytes, 2 + i) == remote.digipeaters[static_cast<std::size_t>(i)]);
    }
    FUZZ_CHECK(At(frame.bytes, 2 + n) == remote.target);
    FUZZ_CHECK(remote.payload == frame.bytes.mid(3 + n));
    if (remote.kind == RemoteFrame::Read) {
        FUZZ_CHECK(remote.payload == WakeBlocks());
    } else if (remote.kind == RemoteFrame::Write) {
        FUZZ_CHECK(remote.payload.size() == kWriteBlocksBytes);
    }
}

void CheckReply(const DistantModem& modem, const RemoteFrame& frame,
                const DistantModem::Reply& reply) {
    FUZZ_CHECK(reply.delayMs ==
               modem.config().hopDelayMs * (static_cast<int>(frame.digipeaters.size()) + 1));
    if (reply.bytes.isEmpty()) {
        // Only a write frame whose blocks do not all add up goes unanswered.
        FUZZ_CHECK(frame.kind == RemoteFrame::Write);
        return;
    }
    FUZZ_CHECK(At(reply.bytes, 0) == modem.address());
    switch (frame.kind) {
    case RemoteFrame::Read:
        FUZZ_CHECK(reply.bytes.size() == 1 + kWriteBlocksBytes);
        for (int c = 0; c < qz4t::kChannelCount; ++c) {
            const QByteArray block = reply.bytes.mid(1 + c * kBlockBytes, kBlockBytes);
            FUZZ_CHECK(BlockSumMatches(block));
            FUZZ_CHECK(At(block, 0) == modem.band() * 16 + c);
        }
        break;
    case RemoteFrame::Write:
        FUZZ_CHECK(reply.bytes.size() == 7);
        FUZZ_CHECK(At(reply.bytes, 1) == modem.band() * 16);
        break;
    case RemoteFrame::LinkTest:
        FUZZ_CHECK(reply.bytes.mid(1) == frame.payload);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    // The network: three modems (address, system code from the input; the same pair may
    // come twice, as on the air), each echoing link-test frames.
    std::vector<std::unique_ptr<DistantModem>> network;
    for (int m = 0; m < 3; ++m) {
        DistantModemConfig config;
        config.address = 1 + data[m] % 255;
        config.systemCode = (data[3] >> (2 * m)) % 64;
        config.band = 1 + (data[m] >> 5);
        config.echo = true;
        network.push_back(std::make_unique<DistantModem>(config));
    }

    FrameSplitter splitter;
    std::size_t at = 4;
    while (at < size) {
        // Each piece: one byte of length (its top bit: the line falls quiet after it).
        const bool quiet = (data[at] & 0x80) != 0;
        std::size_t length = data[at++] & 0x7F;
        if (length >= 0x78) {
            length = (length - 0x77) * 512;
        }
        const std::size_t take = std::min(length, size - at);
        splitter.feed(
            QByteArray(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(take)));
        at += take;
        FUZZ_CHECK(splitter.buffered() <= FrameSplitter::kMaxBuffered);
        while (const std::optional<IncomingFrame> frame = splitter.next(quiet)) {
            FUZZ_CHECK(!frame->bytes.isEmpty() &&
                       frame->bytes.size() <= FrameSplitter::kMaxBuffered);
            if (frame->kind != FrameKind::Remote) {
                continue;
            }
            CheckRemoteFrame(*frame);
            // As the simulator routes it: to the first modem the header addresses, if any.
            DistantModem* addressed = nullptr;
            for (const auto& modem : network) {
                if (modem->addressedBy(frame->remote)) {
                    addressed = modem.get();
                    break;
                }
            }
            std::vector<int> before;
            for (const auto& modem : network) {
                before.push_back(modem->framesReceived());
            }
            if (addressed) {
                FUZZ_CHECK(addressed->address() == frame->remote.target &&
                           addressed->systemCode() == frame->remote.systemCode);
                CheckReply(*addressed, frame->remote, addressed->receive(frame->remote));
            } else {
                for (const auto& modem : network) {
                    FUZZ_CHECK(modem->address() != frame->remote.target ||
                               modem->systemCode() != frame->remote.systemCode);
                }
            }
            for (std::size_t m = 0; m < network.size(); ++m) {
                FUZZ_CHECK(network[m]->framesReceived() ==
                           before[m] + (network[m].get() == addressed ? 1 : 0));
            }
        }
        FUZZ_CHECK(splitter.buffered() <= FrameSplitter::kMaxBuffered);
        FUZZ_CHECK(!quiet || splitter.buffered() == 0); // a quiet spell ends any frame
    }

    // Whatever is left, the line falls quiet; then a clean read request.
    while (splitter.next(true)) {
    }
    FUZZ_CHECK(splitter.buffered() == 0);
    CheckCleanRequestIsNext(splitter, data[0] % 8);
    return 0;
}
