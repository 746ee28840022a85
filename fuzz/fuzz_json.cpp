// The small JSON reader under the configuration documents. It takes or refuses any text
// without crashing or hanging; a refusal says where ("line 3, column 7: ..."); and any text,
// quoted as the documents' writer quotes strings, reads back as that very string.

#include "FuzzCheck.h"
#include "core/files/JsonValue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace qz4t;

namespace {

bool IsAscii(std::string_view text) {
    for (const char ch : text) {
        if (static_cast<unsigned char>(ch) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Every value of an accepted document is of a known type, and only containers have parts.
void CheckValue(const JsonValue& value, int depth) {
    FUZZ_CHECK(depth <= 1000);
    if (value.type != JsonValue::Type::Array) {
        FUZZ_CHECK(value.items.empty());
    }
    if (value.type != JsonValue::Type::Object) {
        FUZZ_CHECK(value.members.empty());
    }
    if (value.type == JsonValue::Type::Number) {
        FUZZ_CHECK(!value.text.empty());
    }
    for (const JsonValue& item : value.items) {
        CheckValue(item, depth + 1);
    }
    for (const auto& member : value.members) {
        CheckValue(member.second, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const JsonParse json = ParseJson(text);
    FUZZ_CHECK(json.ok == json.error.empty());
    FUZZ_CHECK(json.ok || json.error.rfind("line ", 0) == 0);
    const JsonParse quoted = ParseJson(JsonQuote(text));
    FUZZ_CHECK(quoted.ok || !IsAscii(text));
    if (quoted.ok) {
        FUZZ_CHECK(quoted.value.type == JsonValue::Type::String && quoted.value.text == text);
    }
    if (json.ok) {
        CheckValue(json.value, 0);
    }
    return 0;
}
