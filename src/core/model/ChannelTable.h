#pragma once
// The channel parameter table: eight channel records of 28 bytes, stored field-major.

#include <array>
#include <cstdint>

namespace qz4t {

constexpr int kChannelCount = 8;
constexpr int kFieldCount = 28;   // fields 1..28 of a record
constexpr int kRecordFields = 26; // fields 1..26 are what the modem stores

// Field numbers of a channel record (1-based, as the record is documented).
enum Field : int {
    ChannelNumber = 1,
    RxCtl1 = 2,
    RxCtl2 = 3,
    RxCtl3 = 4,
    RxCountBHigh = 5,
    RxCountBLow = 6,
    RxCountA = 7,
    TxCtl1 = 8,
    TxCtl2 = 9,
    TxCtl3 = 10,
    TxCountBHigh = 11,
    TxCountBLow = 12,
    TxCountA = 13,
    SysCodeField = 14,
    ItsAdrField = 15,
    TarAdrField = 16,
    DigAdrField = 17,
    DteFormat = 18,
    BaudRadioField = 19,
    PwSavTicksHigh = 20,
    PwSavTicksLow = 21,
    ChannelOptions = 22,
    TimeDtxField = 23,
    RepeatField = 24,
    PwSavOffField = 25,
    PwSavaField = 26,
    ChecksumHigh = 27,
    ChecksumLow = 28,
};

class ChannelTable {
public:
    // Element (c, f) with c in 0..7 and f in 1..28; anything else throws std::out_of_range.
    std::uint8_t at(int channel, int field) const;
    void set(int channel, int field, std::uint8_t value);

    // The 224 bytes as stored: element (c, f) at c + 8 * (f - 1).
    const std::array<std::uint8_t, kChannelCount * kFieldCount>& raw() const { return bytes_; }

    bool operator==(const ChannelTable& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const ChannelTable& other) const { return bytes_ != other.bytes_; }

    static int position(int channel, int field);

private:
    std::array<std::uint8_t, kChannelCount * kFieldCount> bytes_{};
};

// The 26 bytes of channel c as they go on the wire: byte 1 carries the band in its high
// nibble and the low nibble of field 1 (the channel number) in its low nibble; bytes 2..26
// are fields 2..26.
std::array<std::uint8_t, kRecordFields> WireRecord(const ChannelTable& table, int channel,
                                                   int band);

// S = the sum of the wire bytes: 16 x band + the sum of fields 1..26 of channel c, field 1
// counting with its low nibble only.
int ChannelChecksum(const ChannelTable& table, int channel, int band);

// Computes S and stores S div 256 into field 27 and S mod 256 into field 28.
void StoreChecksum(ChannelTable& table, int channel, int band);

// The table, the band of the model whose data it holds, the band the modem reported last and
// the serial port number, which travels with the table in configuration files.
struct ModelState {
    ChannelTable table;
    int currentBand = 3; // CurrentBand
    int modemBand = 3;   // ModemBand
    int comPort = 1;     // ComPort: 1..16 (a file may bring another number)
};

} // namespace qz4t
