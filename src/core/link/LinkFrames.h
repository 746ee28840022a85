#pragma once
// The local modem link on the wire: the read request of a channel, the judging of the
// 58-character read answer, the write frame of a channel and the judging of its one-character
// acknowledgement; and every text the link puts on the status line, in one place.

#include "core/model/ChannelTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz4t {

constexpr std::size_t kReadAnswerLength = 58;
constexpr std::size_t kWriteFrameLength = 58;
constexpr char kFrameStart = 0x03;
constexpr char kFrameEnd = 0x0D;

// The four bytes that ask the modem for channel 0..7: 0x03, "0", the channel digit, 0x0D.
std::string ReadRequest(int channel);

// What a judged answer or acknowledgement amounts to, in the order the checks run.
enum class LinkFailure {
    None,
    NoAnswer,        // nothing received within the interval
    Length,          // read answer not 58 characters long
    NotHex,          // a character outside "0".."9", "A".."F" in positions 2..57
    Checksum,        // B27 x 256 + B28 is not the sum of B1..B26
    ChannelMismatch, // the channel number in B1 is not the one requested
    UnsupportedBand, // band 0 or 9..15
    NotAck,          // acknowledgement: low nibble not 6, or more than one character
};

struct ReadAnswer {
    LinkFailure failure = LinkFailure::None;
    std::size_t length = 0; // characters received
    int band = 0;           // high nibble of B1 (valid from the channel check on)
    // B1 with the band removed (the channel number), then B2..B26 (fields 1..26). Valid
    // when failure is None.
    std::array<std::uint8_t, kRecordFields> record{};
};

// Judges everything received after the read request of `requestedChannel`.
ReadAnswer JudgeReadAnswer(std::string_view answer, int requestedChannel);

// Fields 1..26 of a judged answer into channel `channel` of the table (27 and 28 untouched).
void StoreReadAnswer(ChannelTable& table, int channel, const ReadAnswer& answer);

// Computes the checksum of the channel for `band` into fields 27 and 28, then builds the
// 58-character frame: 0x03, byte 1 (16 x band + channel number) and fields 2..28 as two
// upper-case hexadecimal digits each, 0x0D.
std::string WriteFrame(ChannelTable& table, int channel, int band);

struct WriteAck {
    LinkFailure failure = LinkFailure::None;
    int code = 0; // the first character received, 0..255
    int band = 0; // its high nibble
};

// Judges everything received after a write frame: exactly one character with low nibble 6;
// its high nibble is the modem's band, which must be one this utility supports.
WriteAck JudgeWriteAck(std::string_view answer);

// The operations that report port failures, each with its own wording.
enum class LinkStep {
    ReadCommand,
    WriteCommand,
    WriteTableToModem,
    AnswerTimer,
    ReadNextChannel,
    WriteNextChannel,
};

// The failure numbers the messages tell apart.
constexpr int kIoFailure = 57;
constexpr int kDeviceUnavailable = 68;
constexpr int kInvalidPortNumber = 8002;
// The number given to a failure that did not come from the port (the computation itself).
constexpr int kInternalFailure = 51;

// The status-line texts of the link.
namespace LinkText {
constexpr std::string_view ReadingInProgress = "Wait - Reading in progress";
constexpr std::string_view WritingInProgress = "Wait - Writing in progress";
constexpr std::string_view AllRead = "All Channels are succesfully read";
constexpr std::string_view AllWritten = "All channels are successfully written";
constexpr std::string_view BandsDoNotMatch =
    "Bands do not match, please reinsert values and press WRITE again";
constexpr std::string_view BandMismatchTitle = "Band mismatch";
constexpr std::string_view DeviceUnavailable = "Device unavailable, change serial port";
} // namespace LinkText

// The message of a judged answer or acknowledgement (empty for LinkFailure::None).
std::string FailureMessage(const ReadAnswer& answer);
std::string FailureMessage(const WriteAck& ack);

// The message of failure number `number` raised while `step` ran.
std::string PortFailureMessage(LinkStep step, int number);

} // namespace qz4t
