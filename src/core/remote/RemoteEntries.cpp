/*
 * Checks the texts typed for a remote operation before they are used. CheckRemoteEntries tests the
 * number boxes with DigitsInRange and hands the digipeater list to ParseDigipeaters, which also
 * builds its fixed-width block. The result names the first box that fails, with its message.
 */
#include "core/remote/RemoteEntries.h"

namespace qz4t {

namespace {

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Not empty, digits only, value within [low, high]. The value is counted only as far as it
// can matter, so a long row of digits cannot overflow.
bool DigitsInRange(std::string_view text, int low, int high) {
    if (text.empty()) {
        return false;
    }
    long value = 0;
    for (const char ch : text) {
        if (!IsDigit(ch)) {
            return false;
        }
        // Once past high the value stops growing but stays too large: with high 255, "3000" halts
        // at 300. Leading zeros are accepted.
        if (value <= high) {
            value = value * 10 + (ch - '0');
        }
    }
    return value >= low && value <= high;
}

} // namespace

DigiParse ParseDigipeaters(std::string_view text) {
    DigiParse parse;
    if (text.empty()) {
        return parse;
    }
    // The added comma ends every entry alike and stops the digit scan inside the string. A
    // trailing comma in the input leaves an empty entry, which is refused.
    const std::string list = std::string(text) + ',';
    std::size_t pos = 0;
    int count = 0;
    while (pos < list.size()) {
        std::size_t end = pos;
        while (end < list.size() && IsDigit(list[end]) && end - pos < 4) {
            ++end;
        }
        const std::size_t digits = end - pos;
        if (digits == 0 || digits > 3 || list[end] != ',') {
            parse.ok = false;
            return parse;
        }
        if (++count > 8) {
            parse.ok = false;
            return parse;
        }
        const std::string_view entry = std::string_view(list).substr(pos, digits);
        if (!DigitsInRange(entry, 1, 255)) {
            parse.ok = false;
            return parse;
        }
        // Each address takes three digits, so "7,12" becomes "007012".
        parse.block.append(3 - digits, '0');
        parse.block.append(entry);
        pos = end + 1;
    }
    return parse;
}

RemoteEntryCheck CheckRemoteEntries(std::string_view systemText, std::string_view digiText,
                                    std::string_view targetText, std::string_view pwSavOffText) {
    RemoteEntryCheck check;
    const auto fail = [&check](RemoteBox box, std::string_view message) {
        check.failed = box;
        check.message = std::string(message);
        return check;
    };
    if (!DigitsInRange(systemText, 0, 63)) {
        return fail(RemoteBox::System, RemoteEntryText::SystemRange);
    }
    if (!DigitsInRange(targetText, 1, 255)) {
        return fail(RemoteBox::Target, RemoteEntryText::AddressRange);
    }
    if (!DigitsInRange(pwSavOffText, 0, 240)) {
        return fail(RemoteBox::PwSavOff, RemoteEntryText::PwSavOffRange);
    }
    // Set before parsing, so a refused list also counts as checked; digiBlock then holds the
    // entries accepted before the bad one.
    check.digiChecked = true;
    const DigiParse digi = ParseDigipeaters(digiText);
    check.digiBlock = digi.block;
    if (!digi.ok) {
        return fail(RemoteBox::Digi, RemoteEntryText::AddressRange);
    }
    return check;
}

} // namespace qz4t
