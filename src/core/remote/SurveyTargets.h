#pragma once
// The targets of a survey of the radio network: the addresses to try, one after another, as
// an installer types them ("1-30", "5,7,40-45"), and the checks that list goes through before
// anything is sent.

#include <string>
#include <string_view>
#include <vector>

namespace qz4t {

namespace SurveyText {
constexpr std::string_view TargetList =
    "Incorrect target list, allowed: addresses 1 to 255 and ranges, such as 1-30 or 5,7,40-45";
constexpr std::string_view BackwardRange =
    "Incorrect target list, a range runs from the lower address to the higher";
} // namespace SurveyText

// A survey sends at most this many frames to one target (--attempts); 1 by default, so that
// a survey does not flood the channel.
constexpr int kSurveyDefaultAttempts = 1;
constexpr int kSurveyMaxAttempts = 5;

struct TargetList {
    bool ok = false;
    std::vector<int> targets; // in the order given, each address once
    std::string error;        // when not ok: the message and the entry refused
};

// Entries separated by commas, each an address 1..255 or a range "A-B" with A <= B; blanks
// around an entry are allowed. An empty list, an empty entry, 0, 256, "5-3" or anything but
// digits is refused with the entry named.
TargetList ParseTargetList(std::string_view text);

// One target of a survey's results.
struct SurveyRow {
    int target = 0;
    bool answered = false;
    int band = 0;     // answered only
    int replyMs = -1; // answered only
};

// The model a band code names ("VX44 - VM44  (430-450 MHz)"), "band N" outside 1..8.
std::string SurveyModelName(int band);

// The rows as CSV: the heading "Target,Answered,Band,Model,ReplyMs", then one line per row
// (CR LF), the model's text made safe for a spreadsheet.
std::string SurveyCsv(const std::vector<SurveyRow>& rows);

} // namespace qz4t
