#pragma once
// The grid bound to the window's table: TableToForm, FormToTable, EncodePowerSave, the
// frequency normalisation of one box, LoadDefaults. What each row shows (its texts, ticks and
// enabled controls) is held here as the pure row model (core/editor/GridRow.h), which every
// change goes through: the option rules run on it, the table takes it back at once, and the
// grid's controls only paint it. A page whose controls are not built yet is painted when it is.

#include "core/editor/GridRow.h"
#include "core/model/ChannelTable.h"
#include "core/model/FrequencyCoding.h"
#include "core/model/RowConversion.h"

#include <QObject>

#include <array>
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
// The check box of option `box` of a channel (nullptr while its page is not built).
QCheckBox* OptionCheckBox(const ChannelGrid& grid, int channel, qz4t::OptionBox box);

class FormConversion : public QObject {
    Q_OBJECT
public:
    FormConversion(qz4t::ModelState& model, ChannelGrid& grid, StatusLine& status, UiServices& ui,
                   QObject* parent = nullptr);

    // Fills every row of the grid from the table (the option rules run as each tick is set),
    // then decodes the frequencies, which rewrites fields 2..13 canonically. The table then
    // takes back what the rows show, so that it holds what the grid shows and a Write sends.
    void TableToForm();
    // The same for the rows of `channels` only (in that order), the others left as they are.
    // With `exact`, the table keeps its own bytes where the grid cannot show them (a repeat
    // count without Ack): the link test's copy of a modem's configuration goes back as it came.
    void TableToForm(const std::vector<int>& channels, bool exact = false);

    // The changes of a row, each taken into the table at once (nothing while the grid is being
    // filled from the table): option `box` set to `ticked` (the user's click or Space; its
    // rules run, the edit in progress committed first), the parity pressed (true when it
    // changed), a text box's text (left, committed, or set by the program).
    void optionSet(int channel, qz4t::OptionBox box, bool ticked);
    bool parityPressed(int channel);
    void boxChanged(const QLineEdit* box);
    // The edit in progress is committed, the box's check run first (see setPendingEditCheck).
    void takeEditInProgress();
    // Takes every control of the grid as it stands into the rows and the table (fields 2..19
    // and 22..26). The box being edited is checked first (see setPendingEditCheck).
    void FormToTable();
    // Fields 20 and 21 of every channel from fields 19 and 25 (what the PwSavOff boxes show).
    void EncodePowerSave();
    // The factory configuration of CurrentBand into the table and the grid; locks the
    // frequency boxes for the bands with fixed frequencies.
    void LoadDefaults();

    // Whether service mode lets the reserved system codes stand (none: it does not).
    void setServiceMode(std::function<bool()> serviceMode) {
        serviceMode_ = std::move(serviceMode);
    }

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
    qz4t::RowContext context(int channel) const;
    // Takes the texts the boxes of `columns` are given into their rows.
    void followTexts(const std::vector<const std::array<QLineEdit*, 8>*>& columns);
    // The table takes row `channel` back (fields 14..19, 22..26).
    void takeRow(int channel);
    // Paints row `channel` into whichever of its controls are built; every row (a page just
    // built).
    void paintRow(int channel);
    void paintAll();
    // Reads every built control of row `channel` into its row (FormToTable).
    void readRow(int channel);

    std::array<qz4t::GridRow, qz4t::kChannelCount> rows_{};
    bool drawing_ = false;
    std::function<bool()> serviceMode_;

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
