/*
 * Holds the table of validated columns and the checks that run on a box's text. A text first
 * passes ValidateField, which either accepts it or supplies a replacement and a message;
 * ReplaceEmptyText then fills in what was left empty. ContainsBlank and ReservedSysCodeReplacement
 * are separate tests for use during typing. The functions keep no state, so the caller puts the
 * returned text back into the box.
 */
#include "core/editor/FieldRules.h"

#include "core/model/TextHelpers.h"

#include <algorithm>

namespace qz4t {

namespace {

constexpr const char* kMax255 = "Maximum allowed value: 255";

// The entries follow the member order of FieldRule. Each putBack and emptyText must itself pass
// the check of its column, or a corrected box would be refused again when it is next left. The
// limits are also written out in ValidateField, so a changed limit needs both places.
constexpr std::array<FieldRule, 10> kRules{{
    {SysCodeFieldNo, "SysCode", 0, 3, "Maximum allowed value: 63", "63", "0", false},
    {TimeDtxFieldNo, "TimeDtx", 0, 3, kMax255, "255", "0", false},
    {BaudDteFieldNo, "BaudDte", 0, 5,
     "Incorrect Parameter, allowed value: 1200,2400,4800,9600,19200,38400", "9600", "9600", false},
    {BaudRadioFieldNo, "BaudRadio", 0, 4, "Incorrect Parameter, allowed value: 2400,3600,4800",
     "2400", "2400", false},
    {ItsAdrFieldNo, "ItsAdr", 1, 3, kMax255, "255", "1", true},
    {TarAdrFieldNo, "TarAdr", 1, 3, kMax255, "255", "1", true},
    {DigAdrFieldNo, "DigAdr", 1, 3, kMax255, "255", "0", false},
    {RepeatFieldNo, "Repeat", 1, 3, kMax255, "255", "0", false},
    {PwSavOffFieldNo, "PwSavOff", 1, 3, "Maximum allowed value: 240", "240", "0", false},
    {PwSavaFieldNo, "PwSava", 1, 3, kMax255, "255", "0", false},
}};

// Kept as double because NumericValue returns one; whole numbers of this size are exact, so
// comparing with == is reliable.
constexpr std::array<double, 6> kDteRates{1200, 2400, 4800, 9600, 19200, 38400};
constexpr std::array<double, 3> kRadioRates{2400, 3600, 4800};

template <std::size_t N> bool isOneOf(double value, const std::array<double, N>& values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// True for an empty text as well, which lets ValidateField accept a box that ReplaceEmptyText
// fills afterwards.
bool onlyDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char ch) {
        const auto code = static_cast<unsigned char>(ch);
        return code >= '0' && code <= '9';
    });
}

} // namespace

const std::array<FieldRule, 10>& FieldRules() {
    return kRules;
}

const FieldRule* FindFieldRule(int fieldNumber) {
    for (const auto& rule : kRules) {
        if (rule.number == fieldNumber) {
            return &rule;
        }
    }
    return nullptr;
}

const FieldRule* FindFieldRule(std::string_view column) {
    for (const auto& rule : kRules) {
        if (column == rule.column) {
            return &rule;
        }
    }
    return nullptr;
}

FieldCheck ValidateField(std::string_view text, int fieldNumber, bool serviceMode) {
    if (!onlyDigits(text)) {
        return {false, std::string(), std::string(kOnlyNumbersMessage)};
    }
    const double value = NumericValue(text); // digits only: an empty text counts as 0
    bool refused = false;
    switch (fieldNumber) {
    case SysCodeFieldNo:
        // Service mode replaces the limit of 63 by the size of a byte: "200" passes there but is
        // otherwise refused with "63" put back, and "300" in service mode comes back as "255".
        if (serviceMode && value > 255) {
            return {false, std::string(kSysCodeBytePutBack), std::string(kSysCodeByteMessage)};
        }
        refused = !serviceMode && value > 63;
        break;
    case BaudDteFieldNo:
        // An empty text counts as 0, which is no rate, so unlike in the range columns it is
        // refused here and "9600" is put back.
        refused = !isOneOf(value, kDteRates);
        break;
    case BaudRadioFieldNo:
        refused = !isOneOf(value, kRadioRates);
        break;
    case PwSavOffFieldNo:
        refused = value > 240;
        break;
    default:
        refused = value > 255;
        break;
    }
    if (!refused) {
        return {true, std::string(text), std::string()};
    }
    // The switch decides only whether to refuse; the wording and the replacement come from the
    // table, with 255 as the fallback for a number without a rule.
    const FieldRule* rule = FindFieldRule(fieldNumber);
    if (rule == nullptr) {
        return {false, "255", kMax255};
    }
    return {false, rule->putBack, rule->message};
}

std::string ReplaceEmptyText(std::string_view text, int fieldNumber) {
    const FieldRule* rule = FindFieldRule(fieldNumber);
    if (rule == nullptr) {
        return std::string(text);
    }
    // "0" becomes "1" for ItsAdr and TarAdr but stays "0" for DigAdr, where zero is a permitted
    // value.
    if (text.empty() || (rule->zeroAlsoReplaced && text == "0")) {
        return rule->emptyText;
    }
    return std::string(text);
}

bool ContainsBlank(std::string_view text) {
    return text.find(' ') != std::string_view::npos;
}

std::optional<std::string> ReservedSysCodeReplacement(std::string_view text, bool serviceMode) {
    if (serviceMode) {
        return std::nullopt;
    }
    const double value = NumericValue(text);
    // Only the exact values count, so "12" and "13" on the way to a longer number are left alone.
    if (value == 128 || value == 129 || value == 130) {
        return std::string("63");
    }
    return std::nullopt;
}

} // namespace qz4t
