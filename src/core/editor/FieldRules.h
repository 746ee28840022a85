#pragma once
// The checks of the grid's plain numeric columns: field numbers, the values each column
// accepts, the message and text of a refusal, the texts replaced when a box is left, the
// blank rule and the reserved system codes.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qz4t {

// Field numbers of the grid columns (1..18). Numbers 2, 3, 4 and 11..15 belong to no
// validated column; their message slots stay empty.
enum FieldNumber : int {
    SysCodeFieldNo = 1,
    TimeDtxFieldNo = 5,
    BaudDteFieldNo = 6,
    BaudRadioFieldNo = 7,
    ItsAdrFieldNo = 8,
    TarAdrFieldNo = 9,
    DigAdrFieldNo = 10,
    RepeatFieldNo = 16,
    PwSavOffFieldNo = 17,
    PwSavaFieldNo = 18,
};

constexpr int kFieldNumberCount = 18;

// One validated column.
struct FieldRule {
    int number;            // field number 1..18
    const char* column;    // control array name
    int tab;               // 0 "Basic", 1 "Advanced"
    int maxLength;         // text box limit
    const char* message;   // message when refused
    const char* putBack;   // text put back when refused
    const char* emptyText; // what an empty text becomes when the box is left
    bool zeroAlsoReplaced; // "0" is replaced like an empty text (own and target address)
};

// The ten validated columns, in field-number order.
const std::array<FieldRule, 10>& FieldRules();
// The rule of a field number or of a column name; nullptr for the others.
const FieldRule* FindFieldRule(int fieldNumber);
const FieldRule* FindFieldRule(std::string_view column);

constexpr std::string_view kOnlyNumbersMessage = "Only numbers are allowed";
// A system code typed in service mode still has to fit the table's one byte.
constexpr std::string_view kSysCodeByteMessage = "Maximum allowed value: 255";
constexpr std::string_view kSysCodeBytePutBack = "255";

struct FieldCheck {
    bool accepted;
    std::string text;    // the text to put back into the box (the input when accepted)
    std::string message; // empty when accepted
};

// The check of a box's text when it is left: digits only, then the column's range. Outside
// service mode a system code above 63 is refused; in service mode one of 256 or more is
// refused (the table holds one byte). A field number without a rule is checked against 255.
FieldCheck ValidateField(std::string_view text, int fieldNumber, bool serviceMode);

// What the box's text becomes after the check: an empty text (and "0" for the own and
// target addresses) is replaced by the column's text; any other text is kept.
std::string ReplaceEmptyText(std::string_view text, int fieldNumber);

// The blank rule at key release: true when the text holds a blank anywhere (the whole text
// is then emptied).
bool ContainsBlank(std::string_view text);

// The reserved system codes: outside service mode a text whose value is exactly 128, 129 or
// 130 turns into "63" at once. Gives the new text when the rule applies.
std::optional<std::string> ReservedSysCodeReplacement(std::string_view text, bool serviceMode);

} // namespace qz4t
