#pragma once
// A small JSON reader and the quoting of JSON strings, enough for the configuration documents
// the command-line tool reads and writes: objects (keys in document order), arrays, strings,
// numbers, true, false and null.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qz4t {

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    std::string text; // the string, or a number as written
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // The member of an object with this key; nullptr when absent (or not an object).
    const JsonValue* member(std::string_view key) const;
};

struct JsonParse {
    bool ok = false;
    JsonValue value;
    std::string error; // "line 3, column 7: ..." when not ok
};

JsonParse ParseJson(std::string_view text);

// A string in double quotes with the escapes JSON needs.
std::string JsonQuote(std::string_view text);

} // namespace qz4t
