/*
 * Builds the byte strings sent to a distant modem and judges the bytes that come back, keeping no
 * state between calls. Each outgoing frame starts with the address header, followed by two wake
 * blocks for a read or by the channel blocks for a write. Both judging functions test for an empty
 * answer, then length, address and content, and return at the first rule that fails. Storing a
 * read answer is a separate call, so the caller can decide on the band before the table changes.
 */
#include "core/remote/RemoteFrames.h"

#include "core/model/Bands.h"
#include "core/model/TextHelpers.h"

namespace qz4t {

namespace {

constexpr std::uint8_t kWakeFill = 0x92;
constexpr std::uint8_t kWakeEnd1 = 0x0E;
constexpr std::uint8_t kWakeEnd2 = 0xD4;
constexpr int kMsPerHop = 1500;
constexpr int kWriteExtraMs = 2000;

int IntValue(std::string_view text) {
    return static_cast<int>(NumericValue(text));
}

// Keeps the low eight bits only, so a value out of range wraps instead of being refused: 300
// becomes 44. Ranges have to be checked before a frame is built.
char Byte(int value) {
    return static_cast<char>(static_cast<std::uint8_t>(value & 0xFF));
}

// Reads the byte as unsigned. Where char is signed, a target address of 200 would otherwise be
// compared as -56 and not match.
std::uint8_t At(std::string_view text, std::size_t index) {
    return static_cast<std::uint8_t>(text[index]);
}

// Leaves out the two checksum bytes, so building and checking a block share one sum. It is at most
// 26 x 255 = 6630 and fits in two bytes.
int BlockSum(const ChannelBlock& block) {
    int sum = 0;
    for (std::size_t i = 0; i < kRecordFields; ++i) {
        sum += block[i];
    }
    return sum;
}

} // namespace

RemoteAddress AddressFromTexts(std::string_view systemText, std::string_view digiBlock,
                               std::string_view targetText, std::string_view pwSavOffText) {
    RemoteAddress address;
    address.systemCode = IntValue(systemText);
    address.target = IntValue(targetText);
    address.pwSavOff = IntValue(pwSavOffText);
    // "005017200" gives 5, 17 and 200. An incomplete group at the end is dropped, and an empty
    // block gives no digipeaters.
    for (std::size_t i = 0; i + 3 <= digiBlock.size(); i += 3) {
        address.digipeaters.push_back(IntValue(digiBlock.substr(i, 3)));
    }
    return address;
}

std::string AddressHeader(const RemoteAddress& address) {
    std::string header;
    header += Byte(address.systemCode + kRemoteHeaderBase);
    // The count includes the target. System code 3, digipeaters 5 and 17 and target 9 give the
    // bytes 0x43, 3, 5, 17, 9.
    header += Byte(static_cast<int>(address.digipeaters.size()) + 1);
    for (const int digipeater : address.digipeaters) {
        header += Byte(digipeater);
    }
    header += Byte(address.target);
    return header;
}

std::string WakeBlock() {
    std::string block(kWakeBlockLength - 2, static_cast<char>(kWakeFill));
    block += static_cast<char>(kWakeEnd1);
    block += static_cast<char>(kWakeEnd2);
    return block;
}

std::string RemoteReadRequest(const RemoteAddress& address) {
    return AddressHeader(address) + WakeBlock() + WakeBlock();
}

ChannelBlock MakeChannelBlock(const ChannelTable& table, int channel, int band) {
    ChannelBlock block{};
    // Band 4 and channel number 2 pack into 0x42.
    block[0] =
        static_cast<std::uint8_t>(((band & 0x0F) << 4) | (table.at(channel, ChannelNumber) & 0x0F));
    for (int field = 2; field <= kRecordFields; ++field) {
        block[static_cast<std::size_t>(field - 1)] = table.at(channel, field);
    }
    // Summed only once bytes 1 to 26 are final, packed first byte included. A sum of 1000 is sent
    // as 3 and 232.
    const int sum = BlockSum(block);
    block[26] = static_cast<std::uint8_t>(sum >> 8);
    block[27] = static_cast<std::uint8_t>(sum & 0xFF);
    return block;
}

bool BlockChecksumMatches(const ChannelBlock& block) {
    return block[26] * 256 + block[27] == BlockSum(block);
}

std::string RemoteWriteFrame(const RemoteAddress& address, const ChannelTable& table, int band) {
    std::string frame = AddressHeader(address);
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelBlock block = MakeChannelBlock(table, c, band);
        frame.append(reinterpret_cast<const char*>(block.data()), block.size());
    }
    return frame;
}

int RemoteWaitMs(RemoteOperation operation, int digipeaterCount, int pwSavOff) {
    const int hops = digipeaterCount + 1;
    int wait = kMsPerHop * hops;
    if (operation == RemoteOperation::Write) {
        wait += kWriteExtraMs;
    }
    if (pwSavOff != 0) {
        // A write through eight digipeaters with pwSavOff 240 has 9 hops: 13500 + 2000 + 10 x 2600
        // = 41500 ms, which is kRemoteLongestWaitMs. Raising a limit or a time here means that
        // constant must follow.
        wait += (hops + 1) * (10 * pwSavOff + 200);
    }
    return wait;
}

bool RemoteReadAnswer::bandSupported() const {
    return accepted() && IsSupportedBand(band);
}

RemoteReadAnswer JudgeRemoteReadAnswer(std::string_view answer, int target) {
    RemoteReadAnswer result;
    result.length = answer.size();
    if (answer.empty()) {
        result.refusal = RemoteRefusal::NoAnswer;
        return result;
    }
    if (answer.size() != kRemoteReadAnswerLength) {
        result.refusal = RemoteRefusal::Length;
        return result;
    }
    if (At(answer, 0) != target) {
        result.refusal = RemoteRefusal::Address;
        return result;
    }
    for (std::size_t c = 0; c < static_cast<std::size_t>(kChannelCount); ++c) {
        ChannelBlock& block = result.blocks[c];
        for (std::size_t i = 0; i < kChannelBlockLength; ++i) {
            // The 1 skips the address byte, so channel 2 starts at offset 57.
            block[i] = At(answer, 1 + c * kChannelBlockLength + i);
        }
        // The loop goes on after a bad block, so blocks holds the whole answer while badBlock
        // keeps the first failure.
        if (!BlockChecksumMatches(block) && result.badBlock < 0) {
            result.badBlock = static_cast<int>(c);
        }
    }
    if (result.badBlock >= 0) {
        result.refusal = RemoteRefusal::Checksum;
        return result;
    }
    result.band = result.blocks[0][0] >> 4;
    return result;
}

// Does not test the answer itself. One refused for its length still has zero-filled blocks, and
// storing it would overwrite the fields with zeros.
void StoreRemoteReadAnswer(ChannelTable& table, const RemoteReadAnswer& answer) {
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelBlock& block = answer.blocks[static_cast<std::size_t>(c)];
        table.set(c, ChannelNumber, block[0] & 0x0F);
        for (int field = 2; field <= kRecordFields; ++field) {
            table.set(c, field, block[static_cast<std::size_t>(field - 1)]);
        }
    }
}

RemoteWriteAck JudgeRemoteWriteAck(std::string_view answer, int target, const ChannelTable& table) {
    RemoteWriteAck ack;
    ack.length = answer.size();
    if (answer.empty()) {
        ack.refusal = RemoteRefusal::NoAnswer;
        return ack;
    }
    if (answer.size() != kRemoteWriteAckLength) {
        ack.refusal = RemoteRefusal::Length;
        return ack;
    }
    if (At(answer, 0) != target) {
        ack.refusal = RemoteRefusal::Address;
        return ack;
    }
    // Field numbers equal byte offsets here, because the address is at 0 and the band byte at 1.
    // The band is not compared but handed back for the caller to judge.
    for (int field = 2; field <= 6; ++field) {
        if (At(answer, static_cast<std::size_t>(field)) != table.at(0, field)) {
            ack.refusal = RemoteRefusal::DiffersFromTable;
            return ack;
        }
    }
    ack.band = At(answer, 1) >> 4;
    return ack;
}

std::string RemoteBandMessage(int band) {
    return "Error: band is " + NumberToText(band) + "; not supported in this version";
}

std::string RemotePortFailureMessage(int number) {
    return "Error code:" + NumberToText(number);
}

} // namespace qz4t
