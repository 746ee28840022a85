// The simulator's frame splitter, fed whatever the utility's side may send, in pieces of any
// size. Its buffer stays bounded; every local frame it gives is a read request or a write frame
// as they stand on the line; a quiet spell leaves nothing behind; and once the garbage has been
// taken and the line has fallen quiet, a clean read request is the next frame, and the last.
// The same input, read as a session of the utility's frames (SplitterChecks.h), is then split
// in the line's own pieces and whole, with the same frames.

#include "FuzzCheck.h"
#include "SplitterChecks.h"
#include "sim/ModemFrames.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using namespace qz4tsim;

namespace {

void CheckFrame(const IncomingFrame& frame) {
    const QByteArray& bytes = frame.bytes;
    FUZZ_CHECK(!bytes.isEmpty() && bytes.size() <= FrameSplitter::kMaxBuffered);
    if (frame.kind != FrameKind::LocalRead && frame.kind != FrameKind::LocalWrite) {
        return; // frames of other kinds have rules of their own
    }
    FUZZ_CHECK(bytes.size() == kLocalRequestLength || bytes.size() == kLocalFrameLength);
    FUZZ_CHECK(bytes.front() == kLocalStart && bytes.back() == kLocalEnd);
    FUZZ_CHECK(bytes.indexOf(kLocalStart, 1) < 0);
    FUZZ_CHECK(bytes.indexOf(kLocalEnd) == bytes.size() - 1);
    FUZZ_CHECK((frame.kind == FrameKind::LocalRead) == (bytes.size() == kLocalRequestLength));
    FUZZ_CHECK(frame.channel >= -1 && frame.channel < 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FrameSplitter splitter;
    std::size_t at = 0;
    while (at < size) {
        // Each piece: one byte of length (0..255, scaled up now and then), then the bytes.
        std::size_t length = data[at++];
        if (length >= 0xF0) {
            length = (length - 0xEF) * 1024;
        }
        const std::size_t take = std::min(length, size - at);
        splitter.feed(
            QByteArray(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(take)));
        at += take;
        FUZZ_CHECK(splitter.buffered() <= FrameSplitter::kMaxBuffered);
        while (const std::optional<IncomingFrame> frame = splitter.next()) {
            CheckFrame(*frame);
        }
    }
    // The utility waits for an answer before its next request, so the line falls quiet first:
    // that ends a frame that has no end marker of its own (a remote link-test frame).
    while (const std::optional<IncomingFrame> frame = splitter.next(true)) {
        CheckFrame(*frame);
    }
    FUZZ_CHECK(splitter.buffered() == 0);
    CheckCleanRequestIsNext(splitter, size > 0 ? data[0] % 8 : 0);
    CheckLineSession(data, size);
    return 0;
}
