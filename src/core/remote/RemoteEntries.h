#pragma once
// The remote address the user confirms before every remote read or write: the shared state the
// address dialog leaves for the remote exchanges, and the checks its OK button runs, as plain
// functions of the four texts.

#include <string>
#include <string_view>

namespace qz4t {

// The remote address state. It lives for the whole run; the four texts are those of the last
// OK, so the dialog starts from them the next time it is shown.
struct RemoteState {
    static constexpr int kDialogOpen = 1;      // after loading the dialog, or Cancel
    static constexpr int kDialogConfirmed = 2; // after OK

    int RemoteDialogResult = kDialogOpen;
    std::string RemoteSystemText;
    std::string RemoteDigiText;
    std::string RemoteTargetText;
    std::string RemotePwSavOffText;
    // The digipeater addresses in entry order, three decimal digits each ("005017200").
    std::string DigiAddressBlock;
    // Frames sent in the running remote operation; 0 before the first.
    int RemoteAttempt = 0;
};

// The boxes of the dialog, in the order their checks run.
enum class RemoteBox { None, System, Target, PwSavOff, Digi };

namespace RemoteEntryText {
constexpr std::string_view SystemRange = "Incorrect parameter, allowed value: number from 0 to 63";
constexpr std::string_view AddressRange =
    "Incorrect parameter, allowed value: number from 1 to 255";
constexpr std::string_view PwSavOffRange =
    "Incorrect parameter, allowed value: number from 0 to 240";
} // namespace RemoteEntryText

struct DigiParse {
    bool ok = true;
    // The addresses accepted so far, three digits each (all of them when ok).
    std::string block;
};

// The digipeater list: 1 to 8 addresses of one to three digits, separated by single commas,
// each 1..255. A blank, an empty entry, a trailing comma, a sign, a fourth digit, a ninth
// address or the value 0 is refused. The empty text is an empty list.
DigiParse ParseDigipeaters(std::string_view text);

struct RemoteEntryCheck {
    RemoteBox failed = RemoteBox::None; // the box to clear and focus
    std::string message;                // for ErrMsg1; empty when all four pass
    bool digiChecked = false;           // the check reached the digipeaters
    std::string digiBlock;              // DigiAddressBlock as the check left it
};

// The OK checks in their order: system code 0..63, target 1..255, PwSavOff 0..240 (each not
// empty and digits only), then the digipeater list.
RemoteEntryCheck CheckRemoteEntries(std::string_view systemText, std::string_view digiText,
                                    std::string_view targetText, std::string_view pwSavOffText);

} // namespace qz4t
