#pragma once
// The remote link on the wire: the address header that sends a frame through the local modem
// over the radio to a distant modem, the read request with its wake blocks, the write frame of
// all eight channel blocks, the judging of the 225-byte read answer and of the 7-byte write
// acknowledgement, the answer wait time, and the texts the remote exchanges show.
//
// Everything here is plain data in, bytes or verdicts out: the exchange machine, the
// command-line tool and the simulator build and judge the same frames.

#include "core/model/ChannelTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qz4t {

constexpr int kMaxDigipeaters = 8;
constexpr int kMaxRemoteSystemCode = 63;
constexpr int kMaxRemotePwSavOff = 240;          // units of 10 ms
constexpr std::uint8_t kRemoteHeaderBase = 0x40; // byte 1 = system code + 0x40 (0x40..0x7F)

constexpr std::size_t kWakeBlockLength = 28;
constexpr std::size_t kChannelBlockLength = 28;
constexpr std::size_t kRemoteReadAnswerLength = 1 + kChannelCount * kChannelBlockLength; // 225
constexpr std::size_t kRemoteWriteAckLength = 7;
// A remote read or write sends its frame at most this many times.
constexpr int kRemoteMaxFrames = 5;
// The longest wait for one answer: a write through eight digipeaters with power-save 240.
constexpr int kRemoteLongestWaitMs = 41500;

// The distant modem and the path to it, as numbers.
struct RemoteAddress {
    int systemCode = 0;           // S, 0..63
    std::vector<int> digipeaters; // D1..Dn, 1..255 each, n <= 8
    int target = 1;               // T, 1..255
    int pwSavOff = 0;             // P, 0..240
};

// The address from the confirmed dialog texts: S, T and P are the numeric values of their
// texts, the digipeaters the three-digit groups of the digipeater block in order.
RemoteAddress AddressFromTexts(std::string_view systemText, std::string_view digiBlock,
                               std::string_view targetText, std::string_view pwSavOffText);

// H: S + 64, n + 1, D1..Dn, T (3 + n bytes).
std::string AddressHeader(const RemoteAddress& address);

// W: 26 bytes 0x92, then 0x0E and 0xD4.
std::string WakeBlock();

// H, W, W.
std::string RemoteReadRequest(const RemoteAddress& address);

using ChannelBlock = std::array<std::uint8_t, kChannelBlockLength>;

// Block of channel c for `band`: byte 1 = 16 x band + the low nibble of field 1, bytes 2..26 =
// fields 2..26, bytes 27 and 28 = high and low byte of the sum of bytes 1..26 as sent.
ChannelBlock MakeChannelBlock(const ChannelTable& table, int channel, int band);

// Whether 256 x byte 27 + byte 28 is the sum of bytes 1..26.
bool BlockChecksumMatches(const ChannelBlock& block);

// H followed by the blocks of channels 0..7 (3 + n + 224 bytes). The table is not changed.
std::string RemoteWriteFrame(const RemoteAddress& address, const ChannelTable& table, int band);

enum class RemoteOperation { Read, Write };

// Milliseconds to wait for the answer to one frame, k = n + 1 hops, Q = 10 x P + 200:
// read 1500 x k, write 1500 x k + 2000, each plus (k + 1) x Q when P is not 0.
int RemoteWaitMs(RemoteOperation operation, int digipeaterCount, int pwSavOff);
inline int RemoteWaitMs(RemoteOperation operation, const RemoteAddress& address) {
    return RemoteWaitMs(operation, static_cast<int>(address.digipeaters.size()), address.pwSavOff);
}

// Why an answer is refused (the frame is then sent again).
enum class RemoteRefusal {
    None,
    NoAnswer,         // nothing received
    Length,           // not exactly 225 (read) or 7 (write) bytes
    Address,          // byte 1 is not the target address
    Checksum,         // a channel block's sum does not match (read)
    DiffersFromTable, // acknowledgement bytes 3..7 are not fields 2..6 of channel 0 (write)
};

struct RemoteReadAnswer {
    RemoteRefusal refusal = RemoteRefusal::None;
    std::size_t length = 0;
    int badBlock = -1; // the first channel whose block failed its checksum
    // From here on valid when accepted.
    int band = 0; // high nibble of byte 1 of channel 0's block (ModemBand)
    std::array<ChannelBlock, kChannelCount> blocks{};

    bool accepted() const { return refusal == RemoteRefusal::None; }
    // An accepted answer of a band this utility handles; the table may take it.
    bool bandSupported() const;
};

RemoteReadAnswer JudgeRemoteReadAnswer(std::string_view answer, int target);

// Of an accepted answer of a supported band: field 1 of every channel := the low nibble of its
// block's byte 1, fields 2..26 := bytes 2..26. Fields 27 and 28 are left alone.
void StoreRemoteReadAnswer(ChannelTable& table, const RemoteReadAnswer& answer);

struct RemoteWriteAck {
    RemoteRefusal refusal = RemoteRefusal::None;
    std::size_t length = 0;
    int band = 0; // high nibble of byte 2: the band the distant modem holds

    bool accepted() const { return refusal == RemoteRefusal::None; }
};

// Judged against channel 0 of the table that was written.
RemoteWriteAck JudgeRemoteWriteAck(std::string_view answer, int target, const ChannelTable& table);

// The status-line texts of the remote exchanges.
namespace RemoteText {
constexpr std::string_view ReadingInProgress = "Wait - Reading in progress";
constexpr std::string_view WritingInProgress = "Wait - Writing in progress";
constexpr std::string_view AllRead = "All Channels are succesfully read";
constexpr std::string_view AllWritten = "All Channels are succesfully Write";
constexpr std::string_view NoAnswer = "No answer from MODEM unit";
constexpr std::string_view BandMismatch =
    "Write error: band do not match. Please read data before write";
} // namespace RemoteText

// "Error: band is " and the band in the number-to-text form, "; not supported in this version".
std::string RemoteBandMessage(int band);
// "Error code:" and the failure number in the number-to-text form.
std::string RemotePortFailureMessage(int number);

} // namespace qz4t
