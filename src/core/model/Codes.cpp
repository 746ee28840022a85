/*
 * Translates between the numeric codes of a record and their captions by searching small constant
 * tables in either direction. A code or text without an entry yields nullopt, which callers have
 * to test before use. The power-save tick comes from a switch instead and has a value for every
 * code.
 */
#include "core/model/Codes.h"

#include <array>
#include <utility>

namespace qz4t {

namespace {
using Entry = std::pair<int, std::string_view>;
// Codes 3 and 5 have no row, so a code has to be searched for and cannot serve as an index.
constexpr std::array<Entry, 6> kDteBaud{
    {{1, "1200"}, {2, "2400"}, {4, "4800"}, {6, "9600"}, {7, "19200"}, {8, "38400"}}};
constexpr std::array<Entry, 3> kParity{{{0, "N"}, {1, "E"}, {2, "O"}}};
constexpr std::array<Entry, 4> kRadioBaud{{{1, "2400"}, {2, "3600"}, {3, "4800"}, {4, "7200"}}};

// The returned view points at a string literal and stays valid for the whole run.
template <std::size_t N>
std::optional<std::string_view> textOf(const std::array<Entry, N>& table, int code) {
    for (const auto& [c, text] : table) {
        if (c == code) {
            return text;
        }
    }
    return std::nullopt;
}

template <std::size_t N>
std::optional<int> codeOf(const std::array<Entry, N>& table, std::string_view text) {
    for (const auto& [c, t] : table) {
        if (t == text) {
            return c;
        }
    }
    return std::nullopt;
}
} // namespace

std::optional<std::string_view> DteBaudText(int code) {
    return textOf(kDteBaud, code);
}
std::optional<int> DteBaudCode(std::string_view text) {
    return codeOf(kDteBaud, text);
}
std::optional<std::string_view> ParityText(int code) {
    return textOf(kParity, code);
}
std::optional<int> ParityCode(std::string_view text) {
    return codeOf(kParity, text);
}
std::optional<std::string_view> RadioBaudText(int code) {
    return textOf(kRadioBaud, code);
}
std::optional<int> RadioBaudCode(std::string_view text) {
    return codeOf(kRadioBaud, text);
}

std::optional<std::string_view> NextParity(std::string_view text) {
    const auto code = ParityCode(text);
    if (!code) {
        return std::nullopt;
    }
    // The modulo needs the parity codes to be 0, 1 and 2 without a gap: "O" is 2, and (2 + 1) % 3
    // = 0 leads back to "N".
    return ParityText((*code + 1) % 3);
}

bool HasOwnPwSavTick(int radioCode) {
    return radioCode >= 1 && radioCode <= 3;
}

float PwSavTick(int radioCode) {
    switch (radioCode) {
    case 1:
        return 812.448f;
    case 2:
        return 624.96f;
    default:
        return 465.248f;
    }
}

} // namespace qz4t
