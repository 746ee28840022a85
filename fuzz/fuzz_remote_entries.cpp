// The remote address dialog's checks of its four texts and its digipeater list, against an
// independent judge: the verdict names the first box that fails in the order system code,
// target, PwSavOff, digipeaters. Accepted entries give S 0..63, T 1..255, P 0..240 and at most
// eight digipeaters of 1..255, and the header built from them is 3 + n bytes that say so.

#include "FuzzCheck.h"
#include "core/remote/RemoteEntries.h"
#include "core/remote/RemoteFrames.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace qz4t;

namespace {

// Digits only, not empty; the value, with any number of leading zeros.
std::optional<int> Number(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t first = text.find_first_not_of('0');
    if (first == std::string_view::npos) {
        return 0;
    }
    if (text.size() - first > 4) {
        return 99999; // beyond every limit
    }
    return std::stoi(std::string(text.substr(first)));
}

bool InRange(std::string_view text, int low, int high) {
    const std::optional<int> value = Number(text);
    return value && *value >= low && *value <= high;
}

// The digipeaters: empty, or 1..8 entries of one to three digits between single commas.
std::optional<std::vector<int>> Digipeaters(std::string_view text) {
    std::vector<int> list;
    if (text.empty()) {
        return list;
    }
    std::size_t pos = 0;
    while (true) {
        const std::size_t comma = text.find(',', pos);
        const std::string_view entry = text.substr(
            pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        if (entry.empty() || entry.size() > 3 || !InRange(entry, 1, 255)) {
            return std::nullopt;
        }
        list.push_back(*Number(entry));
        if (list.size() > 8) {
            return std::nullopt;
        }
        if (comma == std::string_view::npos) {
            return list;
        }
        pos = comma + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Four texts, separated by line feeds (the last takes the rest).
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string_view texts[4];
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = rest.find('\n');
        texts[i] = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    texts[3] = rest;
    const std::string_view system = texts[0], digi = texts[1], target = texts[2],
                           pwSavOff = texts[3];

    // The list on its own.
    const DigiParse parse = ParseDigipeaters(digi);
    const std::optional<std::vector<int>> expected = Digipeaters(digi);
    FUZZ_CHECK(parse.ok == expected.has_value());
    FUZZ_CHECK(parse.block.size() % 3 == 0 && parse.block.size() <= 3 * 8);
    FUZZ_CHECK(parse.block.find_first_not_of("0123456789") == std::string::npos);
    if (parse.ok) {
        FUZZ_CHECK(parse.block.size() == 3 * expected->size());
        for (std::size_t i = 0; i < expected->size(); ++i) {
            FUZZ_CHECK(std::stoi(parse.block.substr(3 * i, 3)) == (*expected)[i]);
        }
    }

    const RemoteEntryCheck check = CheckRemoteEntries(system, digi, target, pwSavOff);
    RemoteBox judged = RemoteBox::None;
    if (!InRange(system, 0, 63)) {
        judged = RemoteBox::System;
    } else if (!InRange(target, 1, 255)) {
        judged = RemoteBox::Target;
    } else if (!InRange(pwSavOff, 0, 240)) {
        judged = RemoteBox::PwSavOff;
    } else if (!expected) {
        judged = RemoteBox::Digi;
    }
    FUZZ_CHECK(check.failed == judged);
    FUZZ_CHECK(check.message.empty() == (judged == RemoteBox::None));
    FUZZ_CHECK(check.digiChecked == (judged == RemoteBox::None || judged == RemoteBox::Digi));
    if (judged == RemoteBox::System) {
        FUZZ_CHECK(check.message == RemoteEntryText::SystemRange);
    } else if (judged == RemoteBox::PwSavOff) {
        FUZZ_CHECK(check.message == RemoteEntryText::PwSavOffRange);
    } else if (judged != RemoteBox::None) {
        FUZZ_CHECK(check.message == RemoteEntryText::AddressRange);
    }
    if (judged != RemoteBox::None) {
        return 0;
    }

    // Accepted: the address and the header the remote frames start with.
    const RemoteAddress address = AddressFromTexts(system, check.digiBlock, target, pwSavOff);
    FUZZ_CHECK(address.systemCode == *Number(system) && address.systemCode <= 63);
    FUZZ_CHECK(address.target == *Number(target) && address.target >= 1 && address.target <= 255);
    FUZZ_CHECK(address.pwSavOff == *Number(pwSavOff) && address.pwSavOff <= 240);
    FUZZ_CHECK(address.digipeaters == *expected);
    const std::string header = AddressHeader(address);
    const std::size_t n = expected->size();
    FUZZ_CHECK(header.size() == 3 + n);
    FUZZ_CHECK(static_cast<std::uint8_t>(header[0]) == 0x40 + address.systemCode);
    FUZZ_CHECK(static_cast<std::uint8_t>(header[1]) == n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        FUZZ_CHECK(static_cast<std::uint8_t>(header[2 + i]) == (*expected)[i]);
    }
    FUZZ_CHECK(static_cast<std::uint8_t>(header.back()) == address.target);
    return 0;
}
