/*
 * Builds the frames sent to the modem, judges what comes back and words the failures for the
 * status line. For a read, ReadRequest gives the bytes to send, JudgeReadAnswer decodes and checks
 * the reply, and StoreReadAnswer puts the record into the table. For a write, WriteFrame builds
 * the frame from the table and JudgeWriteAck checks the reply. The functions work on strings and a
 * ChannelTable and touch no port; the first check that fails sets the code that FailureMessage
 * turns into text.
 */
#include "core/link/LinkFrames.h"

#include "core/model/Bands.h"
#include "core/model/TextHelpers.h"

#include <cstdio>

namespace qz4t {

std::string ReadRequest(int channel) {
    std::string request;
    request += kFrameStart;
    request += '0';
    // The mask keeps the index inside the sixteen digits. Channel 5 gives 0x03, '0', '5', 0x0D.
    request += "0123456789ABCDEF"[channel & 0x0F];
    request += kFrameEnd;
    return request;
}

ReadAnswer JudgeReadAnswer(std::string_view answer, int requestedChannel) {
    ReadAnswer result;
    result.length = answer.size();
    if (answer.empty()) {
        result.failure = LinkFailure::NoAnswer;
        return result;
    }
    // Past this test the offsets below are in range: byte k sits at 1 + 2k and 2 + 2k, so the last
    // one, k = 27, uses 55 and 56.
    if (answer.size() != kReadAnswerLength) {
        result.failure = LinkFailure::Length;
        return result;
    }
    std::array<int, 28> bytes{};
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const int high = UpperHexDigitValue(answer[1 + 2 * k]);
        const int low = high < 0 ? -1 : UpperHexDigitValue(answer[2 + 2 * k]);
        if (high < 0 || low < 0) {
            result.failure = LinkFailure::NotHex;
            return result;
        }
        bytes[k] = 16 * high + low;
    }
    int sum = 0;
    for (std::size_t k = 0; k < kRecordFields; ++k) {
        sum += bytes[k];
    }
    // The sum travels high byte first: 300 arrives as 1 and 44. It covers the whole first byte,
    // band included, so it is checked before that byte is split.
    if (bytes[26] * 256 + bytes[27] != sum) {
        result.failure = LinkFailure::Checksum;
        return result;
    }
    // 0x35 splits into band 3 and channel 5. The band is stored before the next two checks because
    // the unsupported-band message quotes it.
    result.band = bytes[0] / 16;
    const int channel = bytes[0] % 16;
    if (channel != requestedChannel) {
        result.failure = LinkFailure::ChannelMismatch;
        return result;
    }
    if (!IsSupportedBand(result.band)) {
        result.failure = LinkFailure::UnsupportedBand;
        return result;
    }
    result.record[0] = static_cast<std::uint8_t>(channel);
    for (std::size_t k = 1; k < kRecordFields; ++k) {
        result.record[k] = static_cast<std::uint8_t>(bytes[k]);
    }
    return result;
}

void StoreReadAnswer(ChannelTable& table, int channel, const ReadAnswer& answer) {
    // Table fields count from 1, the record from 0. A failed answer has a record of zeros, so call
    // this only when failure is None, or the channel is overwritten with zeros.
    for (int f = 1; f <= kRecordFields; ++f) {
        table.set(channel, f, answer.record[static_cast<std::size_t>(f - 1)]);
    }
}

std::string WriteFrame(ChannelTable& table, int channel, int band) {
    // Has to come first: it changes the caller's table, and the two checksum fields appended below
    // are read from there.
    StoreChecksum(table, channel, band);
    const auto wire = WireRecord(table, channel, band);
    std::string frame;
    frame.reserve(kWriteFrameLength);
    frame += kFrameStart;
    for (const std::uint8_t byte : wire) {
        frame += HexByte(byte);
    }
    frame += HexByte(table.at(channel, ChecksumHigh));
    frame += HexByte(table.at(channel, ChecksumLow));
    frame += kFrameEnd;
    return frame;
}

WriteAck JudgeWriteAck(std::string_view answer) {
    WriteAck ack;
    if (answer.empty()) {
        ack.failure = LinkFailure::NoAnswer;
        return ack;
    }
    // The cast keeps a byte such as 0x86 at 134, band 8 with low nibble 6; as a signed char it
    // would be negative and split wrongly.
    ack.code = static_cast<unsigned char>(answer[0]);
    ack.band = ack.code / 16;
    // Tested before the band, so a second character is refused even when the first one is a good
    // acknowledgement.
    if (ack.code % 16 != 6 || answer.size() > 1) {
        ack.failure = LinkFailure::NotAck;
    } else if (!IsSupportedBand(ack.band)) {
        ack.failure = LinkFailure::UnsupportedBand;
    }
    return ack;
}

namespace {

std::string UnsupportedBandMessage(int band) {
    return "Error: band is " + NumberToText(band) + "; not supported in this version";
}

std::string FixedMessage(LinkFailure failure) {
    switch (failure) {
    case LinkFailure::None:
        return {};
    case LinkFailure::NoAnswer:
        return "No answer from MODEM unit";
    case LinkFailure::NotHex:
        return "String error: character not HEX";
    case LinkFailure::Checksum:
        return "Checksum Error: not programmed radiomodem";
    case LinkFailure::ChannelMismatch:
        return "Ch. number not matching with current";
    // These three texts carry a received value, so the FailureMessage overloads build them.
    case LinkFailure::Length:
    case LinkFailure::UnsupportedBand:
    case LinkFailure::NotAck:
        break;
    }
    return {};
}

// Upper-case hexadecimal without leading zeros ("0" for 0).
std::string PlainHex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

// One cell of the port-failure table: the text, and whether the number follows it.
struct PortText {
    const char* text;
    bool withNumber;
};

struct PortRow {
    LinkStep step;
    PortText io;      // 57
    PortText device;  // 68
    PortText invalid; // 8002
    PortText other;
};

constexpr PortText kIo{"I/O Error, code:", true};
constexpr PortText kIoSpaced{"I/O Error, code: ", true};
constexpr PortText kRunTime{"Run-time error, code: ", true};
constexpr PortText kUnavailable{"Device unavailable, change serial port", false};
constexpr PortText kErrorCode{"Error code:", true};
constexpr PortText kErrorCodeSpaced{"Error code: ", true};

// The cells follow the member order io, device, invalid, other. AnswerTimer differs from the
// command steps: it reports the device as unavailable for 68, they do so for 8002.
constexpr PortRow kPortRows[] = {
    {LinkStep::ReadCommand, kIo, kRunTime, kUnavailable, kRunTime},
    {LinkStep::WriteCommand, kIo, kRunTime, kUnavailable, kRunTime},
    {LinkStep::WriteTableToModem, kIoSpaced, kRunTime, kUnavailable, kRunTime},
    {LinkStep::AnswerTimer, kIo, kUnavailable, kRunTime, kRunTime},
    {LinkStep::ReadNextChannel, kErrorCode, kErrorCode, kErrorCode, kErrorCode},
    {LinkStep::WriteNextChannel, kErrorCodeSpaced, kErrorCodeSpaced, kErrorCodeSpaced,
     kErrorCodeSpaced},
};

} // namespace

std::string FailureMessage(const ReadAnswer& answer) {
    switch (answer.failure) {
    case LinkFailure::Length:
        return "String lenght error: bytes are " +
               NumberToText(static_cast<long long>(answer.length)) + " , expected 58 Bytes";
    case LinkFailure::UnsupportedBand:
        return UnsupportedBandMessage(answer.band);
    default:
        return FixedMessage(answer.failure);
    }
}

std::string FailureMessage(const WriteAck& ack) {
    switch (ack.failure) {
    case LinkFailure::NotAck:
        return "Answer: " + PlainHex(ack.code) + " Expected 6 (ACK)";
    case LinkFailure::UnsupportedBand:
        return UnsupportedBandMessage(ack.band);
    default:
        return FixedMessage(ack.failure);
    }
}

std::string PortFailureMessage(LinkStep step, int number) {
    for (const PortRow& row : kPortRows) {
        if (row.step != step) {
            continue;
        }
        // A number outside the three named ones, such as kInternalFailure, takes the last column.
        const PortText& cell = number == kIoFailure           ? row.io
                               : number == kDeviceUnavailable ? row.device
                               : number == kInvalidPortNumber ? row.invalid
                                                              : row.other;
        std::string message = cell.text;
        if (cell.withNumber) {
            message += NumberToText(number);
        }
        return message;
    }
    // Reached only for a step that has no row in the table.
    return NumberToText(number);
}

} // namespace qz4t
