/*
 * Reads the list of addresses for a survey and writes the survey's results as CSV. ParseTargetList
 * takes the text entry by entry, expands ranges into single addresses and gives up at the first
 * bad entry, with Refused building the answer. SurveyCsv lays out the finished rows and takes the
 * model text from SurveyModelName.
 */
#include "core/remote/SurveyTargets.h"

#include "core/files/CsvText.h"
#include "core/model/Bands.h"
#include "core/remote/RemoteEntries.h"

#include <array>
#include <optional>

namespace qz4t {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// One to three digits; nullopt for anything else.
std::optional<int> Number(std::string_view text) {
    // Three digits at most keep the value below 1000, so it cannot overflow; the range 1 to 255 is
    // left to the caller. "007" gives 7.
    if (text.empty() || text.size() > 3) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// Starts a new list, so a refusal carries no targets from the entries read before it, and ok stays
// false.
TargetList Refused(std::string_view message, std::string_view entry) {
    TargetList list;
    list.error = std::string(message) + ": \"" + std::string(entry) + "\"";
    return list;
}

} // namespace

TargetList ParseTargetList(std::string_view text) {
    TargetList list;
    std::array<bool, 256> seen{};
    if (Trimmed(text).empty()) {
        return Refused(SurveyText::TargetList, text);
    }
    std::string_view rest = text;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view entry = Trimmed(rest.substr(0, comma));
        const std::size_t dash = entry.find('-');
        // Without a dash the whole entry is the number. "-5" leaves nothing before the dash and
        // "5-7-9" leaves "7-9" after it, so both are refused.
        const auto low = Number(Trimmed(entry.substr(0, dash)));
        const auto high =
            dash == std::string_view::npos ? low : Number(Trimmed(entry.substr(dash + 1)));
        if (!low || !high) {
            return Refused(SurveyText::TargetList, entry);
        }
        // Must come before the loop below, which uses the addresses as indexes into the 256
        // entries of seen.
        if (*low < 1 || *low > 255 || *high < 1 || *high > 255) {
            return Refused(RemoteEntryText::AddressRange, entry);
        }
        if (*low > *high) {
            return Refused(SurveyText::BackwardRange, entry);
        }
        for (int target = *low; target <= *high; ++target) {
            // The first mention fixes the place: "3,1-4" gives 3, 1, 2, 4.
            if (!seen[static_cast<std::size_t>(target)]) {
                seen[static_cast<std::size_t>(target)] = true;
                list.targets.push_back(target);
            }
        }
        if (comma == std::string_view::npos) {
            break;
        }
        // After a trailing comma the rest is empty, and the next pass refuses it as an empty
        // entry.
        rest.remove_prefix(comma + 1);
    }
    list.ok = true;
    return list;
}

std::string SurveyModelName(int band) {
    const BandInfo* info = FindBand(band);
    return info ? info->caption : "band " + std::to_string(band);
}

std::string SurveyCsv(const std::vector<SurveyRow>& rows) {
    std::string text = "Target,Answered,Band,Model,ReplyMs\r\n";
    for (const SurveyRow& row : rows) {
        text += std::to_string(row.target) + (row.answered ? ",yes," : ",no,");
        if (row.answered) {
            text += std::to_string(row.band) + "," + CsvTextField(SurveyModelName(row.band)) + "," +
                    std::to_string(row.replyMs);
        } else {
            // Keeps five fields in a row without an answer: target 7 gives "7,no,,,".
            text += ",,";
        }
        text += "\r\n";
    }
    return text;
}

} // namespace qz4t
