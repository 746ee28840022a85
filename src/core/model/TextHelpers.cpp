/*
 * Stateless conversions between text and values: lenient reading of decimal numbers, hexadecimal
 * digits and 1-based substrings, and writing of numbers, hexadecimal bytes and HTML. Unusable
 * input comes back as 0, -1 or an empty view, so a caller that must tell a real 0 from no number
 * has to check the text itself.
 */
#include "core/model/TextHelpers.h"

namespace qz4t {

namespace {
bool isBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}
bool isDigit(char ch) {
    return ch >= '0' && ch <= '9';
}
} // namespace

double NumericValue(std::string_view text) {
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text[i])) {
            ++i;
        }
    };
    skipBlanks();
    double sign = 1.0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        sign = text[i] == '-' ? -1.0 : 1.0;
        ++i;
    }
    double whole = 0.0;
    double fraction = 0.0;
    double scale = 1.0;
    bool inFraction = false;
    for (;;) {
        skipBlanks();
        // Blanks are skipped before every character, so "- 1 2.5x" reads as -12.5: the x ends the
        // number, as a second point would.
        if (i >= text.size()) {
            break;
        }
        const char ch = text[i];
        if (isDigit(ch)) {
            if (inFraction) {
                // The scale shrinks before it is used: for ".25" it is 0.1 for the 2 and 0.01 for
                // the 5.
                scale /= 10.0;
                fraction += (ch - '0') * scale;
            } else {
                whole = whole * 10.0 + (ch - '0');
            }
        } else if (ch == '.' && !inFraction) {
            inFraction = true;
        } else {
            break;
        }
        ++i;
    }
    return sign * (whole + fraction);
}

std::string NumberToText(long long value) {
    return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::string_view Mid(std::string_view text, std::size_t start, std::size_t count) {
    // Without this check a start of 0 would wrap around in start - 1, and substr throws for a
    // position past the end.
    if (start < 1 || start > text.size()) {
        return {};
    }
    return text.substr(start - 1, count);
}

std::string HexByte(unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Only the low eight bits count: 0x1AB gives "AB".
    return {kDigits[(value >> 4) & 0x0F], kDigits[value & 0x0F]};
}

int UpperHexDigitValue(char ch) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

std::string HtmlEscaped(const std::string& text) {
    std::string out;
    // One pass over the source text, so the ampersand of an entity just added is not escaped
    // again.
    for (const char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

} // namespace qz4t
