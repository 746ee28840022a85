#pragma once
// The code tables of a channel record: DTE baud rate and parity (field 18), radio baud
// rate (field 19), option bits (field 22) and the power-save tick of each radio rate.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qz4t {

// DTE baud-rate code (low nibble of field 18): 1 "1200", 2 "2400", 4 "4800", 6 "9600",
// 7 "19200", 8 "38400"; other codes have no text.
std::optional<std::string_view> DteBaudText(int code);
// The code of a text that is exactly one of the six rates.
std::optional<int> DteBaudCode(std::string_view text);

// Parity code (high nibble of field 18): 0 "N", 1 "E", 2 "O".
std::optional<std::string_view> ParityText(int code);
std::optional<int> ParityCode(std::string_view text);
// The caption that follows a parity caption when the label is clicked: N, E, O, N.
std::optional<std::string_view> NextParity(std::string_view text);

// Radio baud-rate code (field 19): 1 "2400", 2 "3600", 3 "4800", 4 "7200".
std::optional<std::string_view> RadioBaudText(int code);
std::optional<int> RadioBaudCode(std::string_view text);

// Option bits of field 22.
enum OptionBit : std::uint8_t {
    BroadBit = 0x01,
    AckBit = 0x02,
    EchoBit = 0x04,
    Nak2DteBit = 0x08,
    Add2DteBit = 0x10,
    RxAddForTxBit = 0x20,
    AddFromDteBit = 0x40,
    Cts485Bit = 0x80,
};

// Power-save tick in microseconds (single precision) of radio codes 1..3. Radio code 4
// (7200 baud) and codes without text have no tick of their own; they use the tick of the
// fastest rate that has one (code 3), so that a non-zero OFF time is never lost.
float PwSavTick(int radioCode);
bool HasOwnPwSavTick(int radioCode);

} // namespace qz4t
