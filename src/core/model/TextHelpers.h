#pragma once
// The text conventions every part of the utility shares.

#include <cstddef>
#include <string>
#include <string_view>

namespace qz4t {

// The numeric value of a text: the decimal number it starts with (optional sign, digits,
// one decimal point), blanks ignored wherever they stand, reading stopping at the first
// character that cannot continue the number; 0 when there is none.
double NumericValue(std::string_view text);

// A number written for a message or a counter: one blank before a non-negative number,
// the minus sign before a negative one (" 57", "-3").
std::string NumberToText(long long value);

// The characters from 1-based position `start`, at most `count` of them; shorter (or
// empty) where the text ends first.
std::string_view Mid(std::string_view text, std::size_t start, std::size_t count);

// A byte as two upper-case hexadecimal digits, high digit first ("0A" for 10).
std::string HexByte(unsigned value);

// The value 0..15 of an upper-case hexadecimal digit ("0".."9", "A".."F"); -1 for any other
// character, lower-case letters included.
int UpperHexDigitValue(char ch);

// The text as it stands in HTML: &, <, > and " written as their entities (the report and the
// configuration sheet).
std::string HtmlEscaped(const std::string& text);

} // namespace qz4t
