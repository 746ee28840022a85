/*
 * Parses a JSON document by recursive descent into a tree of JsonValue, and quotes strings for
 * output. ParseJson runs one Reader over the text; value picks a branch by the first character,
 * and object and array call it again for what they hold. The methods share the cursor pos_ and the
 * message error_: a failing method sets the message and returns false, its callers return false in
 * turn, and run puts the line and column of the stopped cursor in front. Numbers are checked for
 * form but kept as text.
 */
#include "core/files/JsonValue.h"

#include <cstdio>

namespace qz4t {

// Searches in document order. The parser keeps duplicate keys, so the first one wins here. The
// pointer leads into this value's own vector and holds only while that vector is neither changed
// nor destroyed.
const JsonValue* JsonValue::member(std::string_view key) const {
    for (const auto& [name, value] : members) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

namespace {

// Bounds the recursion through value, object and array, so that a long run of '[' ends in an error
// and not in a stack overflow. The outermost value has depth 0; depth 64 still passes and 65
// fails.
constexpr int kMaxDepth = 64;

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    JsonParse run() {
        JsonParse result;
        skipBlanks();
        // On failure ok keeps its default false, and the value may hold the part read so far.
        if (!value(result.value, 0)) {
            result.error = where() + error_;
            return result;
        }
        skipBlanks();
        // The document is a single value: for "1 2" the cursor stops at the 2 and the parse fails.
        if (pos_ != text_.size()) {
            result.error = where() + "unexpected text after the document";
            return result;
        }
        result.ok = true;
        return result;
    }

private:
    bool fail(const char* message) {
        error_ = message;
        return false;
    }

    std::string where() const {
        int line = 1;
        int column = 1;
        for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    }

    void skipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }

    bool literal(std::string_view word) {
        // substr stops at the end of the text, so a cut-off word such as tru just compares
        // unequal. What follows the word is left to the caller, which is where truex fails.
        if (text_.substr(pos_, word.size()) != word) {
            return fail("unknown word");
        }
        pos_ += word.size();
        return true;
    }

    // Expects the cursor on the first character of the value, with blanks already skipped, and on
    // success leaves it just past the value. Pass a fresh out, since strings, arrays and objects
    // append to it.
    bool value(JsonValue& out, int depth) {
        if (depth > kMaxDepth) {
            return fail("nested too deeply");
        }
        if (pos_ >= text_.size()) {
            return fail("unexpected end of the document");
        }
        const char ch = text_[pos_];
        switch (ch) {
        case '{':
            return object(out, depth);
        case '[':
            return array(out, depth);
        case '"':
            out.type = JsonValue::Type::String;
            return string(out.text);
        case 't':
            out.type = JsonValue::Type::Bool;
            out.boolean = true;
            return literal("true");
        case 'f':
            out.type = JsonValue::Type::Bool;
            out.boolean = false;
            return literal("false");
        case 'n':
            out.type = JsonValue::Type::Null;
            return literal("null");
        default:
            if (ch == '-' || (ch >= '0' && ch <= '9')) {
                out.type = JsonValue::Type::Number;
                return number(out.text);
            }
            return fail("a value was expected");
        }
    }

    bool object(JsonValue& out, int depth) {
        out.type = JsonValue::Type::Object;
        ++pos_;
        skipBlanks();
        // The empty object is settled before the loop. Inside the loop a '}' straight after a
        // comma is therefore refused, because a key must follow.
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipBlanks();
            if (pos_ >= text_.size() || text_[pos_] != '"') {
                return fail("a key in double quotes was expected");
            }
            std::string key;
            if (!string(key)) {
                return false;
            }
            skipBlanks();
            if (pos_ >= text_.size() || text_[pos_] != ':') {
                return fail("':' was expected");
            }
            ++pos_;
            skipBlanks();
            JsonValue item;
            if (!value(item, depth + 1)) {
                return false;
            }
            // Reached only when the value is complete, so a member that failed to parse is never
            // added. Both key and item are new in each round and can be moved from.
            out.members.emplace_back(std::move(key), std::move(item));
            skipBlanks();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return fail("',' or '}' was expected");
        }
    }

    bool array(JsonValue& out, int depth) {
        out.type = JsonValue::Type::Array;
        ++pos_;
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        // Each round demands a value, so [1,] fails at the bracket with "a value was expected".
        for (;;) {
            skipBlanks();
            JsonValue item;
            if (!value(item, depth + 1)) {
                return false;
            }
            out.items.push_back(std::move(item));
            skipBlanks();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return fail("',' or ']' was expected");
        }
    }

    static int hexValue(char ch) {
        if (ch >= '0' && ch <= '9') {
            return ch - '0';
        }
        if (ch >= 'a' && ch <= 'f') {
            return ch - 'a' + 10;
        }
        if (ch >= 'A' && ch <= 'F') {
            return ch - 'A' + 10;
        }
        return -1;
    }

    bool hex4(unsigned& out) {
        // Checking the length first lets the loop advance without testing for the end. The digits
        // 00e9 build up as 0, 0, 14, 233.
        if (pos_ + 4 > text_.size()) {
            return fail("four hexadecimal digits were expected");
        }
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int v = hexValue(text_[pos_++]);
            if (v < 0) {
                return fail("four hexadecimal digits were expected");
            }
            out = out * 16 + static_cast<unsigned>(v);
        }
        return true;
    }

    // Writes a code point as one to four bytes: the lead byte marks the length and carries the top
    // bits, and each further byte carries six more. 0xE9 gives C3 A9; 0x1F600 gives F0 9F 98 80.
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool string(std::string& out) {
        ++pos_; // the opening quote
        for (;;) {
            if (pos_ >= text_.size()) {
                return fail("unterminated string");
            }
            const char ch = text_[pos_++];
            if (ch == '"') {
                return true;
            }
            // The cast makes bytes from 0x80 up compare as large numbers even where char is
            // signed, so UTF-8 text passes through unchanged.
            if (static_cast<unsigned char>(ch) < 0x20) {
                return fail("control character in a string");
            }
            if (ch != '\\') {
                out += ch;
                continue;
            }
            if (pos_ >= text_.size()) {
                return fail("unterminated string");
            }
            const char escaped = text_[pos_++];
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                out += escaped;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned code = 0;
                if (!hex4(code)) {
                    return false;
                }
                if (code >= 0xD800 && code < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
                    pos_ += 2;
                    unsigned low = 0;
                    // When hex4 fails here, its message is replaced by this one.
                    if (!hex4(low) || low < 0xDC00 || low >= 0xE000) {
                        return fail("broken surrogate pair");
                    }
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, code);
                break;
            }
            default:
                return fail("unknown escape in a string");
            }
        }
    }

    // Scans the optional sign, the digits, the fraction and the exponent, and keeps the characters
    // as written, so no precision is lost to a conversion. Each part that is begun needs at least
    // one digit: "-", "1." and "1e" all fail.
    bool number(std::string& out) {
        const std::size_t start = pos_;
        auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
                ++pos_;
            }
            return pos_ > from;
        };
        if (text_[pos_] == '-') {
            ++pos_;
        }
        if (!digits()) {
            return fail("malformed number");
        }
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (!digits()) {
                return fail("malformed number");
            }
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
                ++pos_;
            }
            if (!digits()) {
                return fail("malformed number");
            }
        }
        out = std::string(text_.substr(start, pos_ - start));
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

} // namespace

// The Reader views the caller's text only during this call; the strings in the result are copies.
JsonParse ParseJson(std::string_view text) {
    return Reader(text).run();
}

std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(ch) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(ch));
                out += buffer;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

} // namespace qz4t
