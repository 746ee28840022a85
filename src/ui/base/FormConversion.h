#pragma once
// Moves data between the channel table and the grid: TableToForm, FormToTable,
// ApplyModeRules, EncodePowerSave, the frequency normalisation of one box, LoadDefaults. The
// widget half: what a row shows and what the table takes from it is model/RowConversion.h.

#include "core/model/ChannelTable.h"
#include "core/model/FrequencyCoding.h"
#include "core/model/RowConversion.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class ChannelGrid;
class StatusLine;
class UiServices;
class QCheckBox;
class QLineEdit;

// Channels 0..7, in order.
std::vector<int> AllChannels();
// Unticks a check box (its rule runs if that changes it) and disables it.
void ClearAndDisable(QCheckBox* box);
// The check box of option `box` of a channel.
QCheckBox* OptionCheckBox(const ChannelGrid& grid, int channel, qz4t::OptionBox box);
// Carries out the steps of an option rule on channel `channel`'s row, in their order.
void ApplyModeSteps(ChannelGrid& grid, int channel, const std::vector<qz4t::ModeStep>& steps);
// The addresses a channel uses when the DTE sends them: RxAddForTx off, system code "1",
// target "2", digipeater "0", all three boxes disabled.
void FixAddressesFromDte(ChannelGrid& grid, int channel);
// The addresses a channel uses when it answers the last sender: AddFromDte off, target "2",
// digipeater "0", both boxes disabled.
void FixAddressesForReceivedAddress(ChannelGrid& grid, int channel);

class FormConversion : public QObject {
    Q_OBJECT
public:
    FormConversion(qz4t::ModelState& model, ChannelGrid& grid, StatusLine& status, UiServices& ui,
                   QObject* parent = nullptr);

    // Fills every control of every channel from the table (option rules run as the check
    // boxes change), then decodes the frequencies, which rewrites fields 2..13 canonically.
    // The table then takes back what the rows show (see takeRow), so that it holds what the
    // grid shows and a Write sends.
    void TableToForm();
    // The same for the rows of `channels` only (in that order), the others left as they are.
    // With `exact`, the table keeps its own bytes where the grid cannot show them (a repeat
    // count without Ack): the link test's copy of a modem's configuration goes back as it came.
    void TableToForm(const std::vector<int>& channels, bool exact = false);
    // The table takes what row `channel` shows into fields 14..19 and 22..26: every change of
    // a row (a box committed, an option ticked by the user or a rule, the parity) reaches the
    // table at once. Nothing while the grid is being filled from the table.
    void takeRow(int channel);
    // The edit in progress is committed, the box's check run first (see setPendingEditCheck).
    void takeEditInProgress();
    // An option of row `channel` (or its parity) has changed, its rules run: the edit in
    // progress is committed first, then the row taken in. Nothing while the grid is filled.
    void optionChanged(int channel);
    // Stores the grid into fields 2..19 and 22..26 of every channel. The box being edited is
    // checked first (see setPendingEditCheck), so its value is stored only once it passed.
    void FormToTable();
    // Fields 20 and 21 of every channel from fields 19 and 25 (what the PwSavOff boxes show).
    void EncodePowerSave();
    // Brings the enabled states of channel c's options in line with Broad, Echo and Ack.
    void ApplyModeRules(int channel);
    // The factory configuration of CurrentBand into the table and the grid; locks the
    // frequency boxes for the bands with fixed frequencies.
    void LoadDefaults();

    // NormalizeRxFrequency / NormalizeTxFrequency: clamp, snap, rewrite the box and store
    // fields 2..7 / 8..13 of the channel. The value is parsed from the box unless `presetKhz`
    // is given. Out of band: the limit message on ErrMsg1, the beep and the focus to the
    // box; in band: ErrMsg1 emptied.
    void NormalizeRxFrequency(int channel, std::optional<double> presetKhz = std::nullopt);
    void NormalizeTxFrequency(int channel, std::optional<double> presetKhz = std::nullopt);
    void NormalizeFrequency(qz4t::Side side, int channel,
                            std::optional<double> presetKhz = std::nullopt);

    // Limits of the band as the last normalisation set them (read by the stepping keys).
    int BandLowerKhz() const { return bandLowerKhz_; }
    int BandUpperKhz() const { return bandUpperKhz_; }

    // Who moves the focus to a box whose frequency was clamped. By default the box takes the
    // focus at once; the editor defers it until the focus change in progress has ended.
    void setFocusRequest(std::function<void(QLineEdit*)> request) {
        focusRequest_ = std::move(request);
    }

    // Runs the check of the grid box that has the focus, as leaving it would. A command from
    // the menu (Save, say) does not take the focus from the box, so without this its value
    // would reach the table unchecked.
    void setPendingEditCheck(std::function<void()> check) { pendingEditCheck_ = std::move(check); }

    // The box the user is editing (entered and not left), nullptr when none: its text reaches
    // the table when it is committed; any other box's text as soon as it changes.
    void setEditingBox(std::function<const QObject*()> editing) { editing_ = std::move(editing); }

    // Lock state of the RxFreq and TxFreq columns (read-only boxes).
    void setFrequencyLocked(bool locked);
    bool frequencyLocked() const;

private:
    QLineEdit* frequencyBox(qz4t::Side side, int channel) const;
    // Fills every control of one row but its frequencies from the table.
    void drawRow(int channel);
    bool drawing_ = false;
    // What the row of `channel` shows, as the table takes it.
    qz4t::ChannelRow rowFromGrid(int channel) const;

    qz4t::ModelState& model_;
    ChannelGrid& grid_;
    StatusLine& status_;
    UiServices& ui_;
    int bandLowerKhz_ = 0;
    int bandUpperKhz_ = 0;
    std::function<void(QLineEdit*)> focusRequest_;
    std::function<void()> pendingEditCheck_;
    std::function<const QObject*()> editing_;
};
