/*
 * Carries channel settings between the model's table and the grid's controls. Between the two
 * stands one cached row per channel: loading fills the row from the table and paints it, while a
 * change in a control goes into the row first and is then written to the table. The frequency
 * boxes bypass these rows; their values are normalised against the current band and stored in the
 * table directly. A shared drawing flag marks painting by the program, so that the signals it sets
 * off are not taken for changes by the user.
 */
#include "ui/base/FormConversion.h"

#include "core/model/Bands.h"
#include "core/model/Defaults.h"
#include "core/model/TextHelpers.h"
#include "link/port/TextBytes.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/StatusLine.h"
#include "ui/base/UiServices.h"

#include <QCheckBox>
#include <QLineEdit>

#include <array>
#include <cmath>
#include <exception>
#include <string>

using namespace qz4t;

namespace {

std::string latin1(const QString& text) {
    return text.toLatin1().toStdString();
}

} // namespace

std::vector<int> AllChannels() {
    std::vector<int> all;
    for (int c = 0; c < kChannelCount; ++c) {
        all.push_back(c);
    }
    return all;
}

// Uses built() for the "Advanced" columns, because indexing them directly would make that page as
// a side effect. Until the page is made the result is nullptr for its options, so callers test it.
QCheckBox* OptionCheckBox(const ChannelGrid& grid, int c, OptionBox box) {
    switch (box) {
    case OptionBox::Broad:
        return grid.Broad[c];
    case OptionBox::Ack:
        return grid.Ack.built()[static_cast<std::size_t>(c)];
    case OptionBox::Echo:
        return grid.Echo.built()[static_cast<std::size_t>(c)];
    case OptionBox::Nak2Dte:
        return grid.Nak2Dte.built()[static_cast<std::size_t>(c)];
    case OptionBox::Add2Dte:
        return grid.Add2Dte.built()[static_cast<std::size_t>(c)];
    case OptionBox::RxAddForTx:
        return grid.RxAddForTx.built()[static_cast<std::size_t>(c)];
    case OptionBox::AddFromDte:
        return grid.AddFromDte.built()[static_cast<std::size_t>(c)];
    case OptionBox::Cts485:
        return grid.Cts485[c];
    }
    return nullptr;
}

namespace {

// One text-box column of the grid, frequencies apart: the text of the row it shows and whether
// the row lets it be used.
struct BoxText {
    const TextColumn* column;
    // Points into the GridRow given to BoxTexts, so an entry must not outlive that row, and
    // writing through it changes the row itself.
    std::string* text;
    bool enabled;
};

// The ten numeric columns, with what `row` holds for each: the one place that ties a box to its
// text of the row (painting, reading the grid in, a box changed).
std::array<BoxText, 10> BoxTexts(const ChannelGrid& grid, GridRow& row) {
    // baudDte and baudRadio are dereferenced here, so both must hold a value before this is
    // called.
    ChannelRow& r = row.row;
    return {{{&grid.BaudDte, &*r.baudDte, true},
             {&grid.BaudRadio, &*r.baudRadio, true},
             {&grid.TimeDtx, &r.timeDtx, true},
             {&grid.SysCode, &r.sysCode, row.sysCodeEnabled},
             {&grid.ItsAdr.built(), &r.itsAdr, true},
             {&grid.TarAdr.built(), &r.tarAdr, row.tarAdrEnabled},
             {&grid.DigAdr.built(), &r.digAdr, row.digAdrEnabled},
             {&grid.Repeat.built(), &r.repeat, row.repeatEnabled},
             {&grid.PwSavOff.built(), &r.pwSavOff, true},
             {&grid.PwSava.built(), &r.pwSava, true}}};
}

void Paint(QLineEdit* box, const std::string& text, bool enabled) {
    if (box == nullptr) {
        return;
    }
    const QString shown = QString::fromStdString(text);
    // setText moves the cursor to the end and drops the box's undo history, so a box that already
    // shows the text is left alone.
    if (box->text() != shown) {
        box->setText(shown);
    }
    box->setEnabled(enabled);
}

} // namespace

FormConversion::FormConversion(ModelState& model, ChannelGrid& grid, StatusLine& status,
                               UiServices& ui, QObject* parent)
    : QObject(parent), model_(model), grid_(grid), status_(status), ui_(ui) {
    followTexts({&grid_.SysCode, &grid_.TimeDtx, &grid_.BaudDte, &grid_.BaudRadio});
    // The "Advanced" page's controls show the rows as soon as they are made.
    grid_.whenAdvancedBuilt(this, [this] {
        // The boxes can be connected only now, since before the build these columns hold null
        // pointers. Painting afterwards does not write back: boxChanged returns while the drawing
        // flag is set.
        followTexts({&grid_.ItsAdr.built(), &grid_.TarAdr.built(), &grid_.DigAdr.built(),
                     &grid_.Repeat.built(), &grid_.PwSavOff.built(), &grid_.PwSava.built()});
        paintAll();
    });
}

void FormConversion::followTexts(const std::vector<const TextColumn*>& columns) {
    // A text set by the program (a paste, a step, a test) is in the table at once; the user's
    // typing when the box is left or committed.
    for (const TextColumn* column : columns) {
        for (QLineEdit* box : *column) {
            connect(box, &QLineEdit::textChanged, this, [this, box] {
                // The box being edited is skipped, so half-typed text stays out of the table. With
                // no editing_ callback set, each text change is taken at once.
                if (!editing_ || editing_() != box) {
                    boxChanged(box);
                }
            });
        }
    }
}

QLineEdit* FormConversion::frequencyBox(Side side, int channel) const {
    return side == Side::Rx ? grid_.RxFreq[channel] : grid_.TxFreq[channel];
}

RowContext FormConversion::context(int c) const {
    return RowContext{model_.table, c, serviceMode_ && serviceMode_()};
}

void FormConversion::TableToForm() {
    TableToForm(AllChannels());
}

// With `exact` the rows are not written back, so whatever FillRow made different from the table
// stays out of it. The frequencies still pass through NormalizeFrequency, which stores them either
// way.
void FormConversion::TableToForm(const std::vector<int>& channels, bool exact) {
    // The former value is restored at the end instead of false, because these calls nest:
    // paintRow, called below, finds true and puts true back, so the flag still holds while the
    // frequencies are set.
    const bool drawing = drawing_;
    drawing_ = true;
    for (const int c : channels) {
        FillRow(rows_[static_cast<std::size_t>(c)], context(c));
        paintRow(c);
    }
    for (Side side : {Side::Rx, Side::Tx}) {
        for (const int c : channels) {
            NormalizeFrequency(side, c, LoadFrequency(model_.table, c, side, model_.currentBand));
        }
    }
    drawing_ = drawing;
    if (!exact) {
        for (const int c : channels) {
            takeRow(c);
        }
    }
}

void FormConversion::takeRow(int c) {
    RowToTable(model_.table, c, rows_[static_cast<std::size_t>(c)].row);
}

void FormConversion::optionSet(int c, OptionBox box, bool ticked) {
    if (drawing_) {
        return;
    }
    // Text still being typed has to reach the row first; paintRow below repaints the boxes from
    // the row and would otherwise replace it with the old text.
    takeEditInProgress();
    SetOption(rows_[static_cast<std::size_t>(c)], box, ticked, context(c));
    takeRow(c);
    paintRow(c);
}

// Returns false, with neither table nor label touched, while painting or when PressParity refuses
// the press.
bool FormConversion::parityPressed(int c) {
    if (drawing_ || !PressParity(rows_[static_cast<std::size_t>(c)])) {
        return false;
    }
    takeRow(c);
    paintRow(c);
    return true;
}

void FormConversion::boxChanged(const QLineEdit* box) {
    const auto cell = grid_.cellOf(box);
    if (drawing_ || !cell) {
        return;
    }
    const auto at = static_cast<std::size_t>(cell->channel);
    // Finds the row text by comparing box pointers at this channel. A frequency box matches no
    // entry and so changes nothing here.
    for (const BoxText& entry : BoxTexts(grid_, rows_[at])) {
        if ((*entry.column)[at] == box) {
            *entry.text = latin1(box->text());
            takeRow(cell->channel);
            return;
        }
    }
}

void FormConversion::takeEditInProgress() {
    if (pendingEditCheck_) {
        pendingEditCheck_();
    }
}

void FormConversion::paintRow(int c) {
    const bool drawing = drawing_;
    drawing_ = true;
    const auto at = static_cast<std::size_t>(c);
    GridRow& shown = rows_[at];
    const ChannelRow& r = shown.row;
    for (const BoxText& entry : BoxTexts(grid_, shown)) {
        Paint((*entry.column)[at], *entry.text, entry.enabled);
    }
    if (ClickableLabel* parity = grid_.ParityLabel[c]) {
        parity->setText(QString::fromStdString(*r.parity));
    }
    // The bit number serves both as OptionBox value and as index into options and optionEnabled,
    // so the enum's order and these arrays must agree.
    for (int bit = 0; bit < kOptionBoxes; ++bit) {
        if (QCheckBox* box = OptionCheckBox(grid_, c, static_cast<OptionBox>(bit))) {
            box->setChecked(r.options[static_cast<std::size_t>(bit)]);
            box->setEnabled(shown.optionEnabled[static_cast<std::size_t>(bit)]);
        }
    }
    drawing_ = drawing;
}

// Paints from the cached rows without reading the table, which is enough for controls made late:
// the rows are filled whether or not their controls exist.
void FormConversion::paintAll() {
    for (int c = 0; c < kChannelCount; ++c) {
        paintRow(c);
    }
}

// A control not made yet is null and is passed over, so the row keeps the value it was loaded
// with.
void FormConversion::readRow(int c) {
    const auto at = static_cast<std::size_t>(c);
    ChannelRow& r = rows_[at].row;
    for (const BoxText& entry : BoxTexts(grid_, rows_[at])) {
        if (const QLineEdit* box = (*entry.column)[at]) {
            *entry.text = latin1(box->text());
        }
    }
    if (const ClickableLabel* parity = grid_.ParityLabel[c]) {
        r.parity = latin1(parity->text());
    }
    for (int bit = 0; bit < kOptionBoxes; ++bit) {
        if (const QCheckBox* box = OptionCheckBox(grid_, c, static_cast<OptionBox>(bit))) {
            r.options[static_cast<std::size_t>(bit)] = box->isChecked();
        }
    }
}

void FormConversion::FormToTable() {
    // Must come before the loop, so that an edit still open is settled before the boxes are read.
    takeEditInProgress();
    for (int c = 0; c < kChannelCount; ++c) {
        readRow(c);
        takeRow(c);
        NormalizeRxFrequency(c);
        NormalizeTxFrequency(c);
    }
}

void FormConversion::EncodePowerSave() {
    for (int c = 0; c < kChannelCount; ++c) {
        // Every committed box is in the table: field 25 is what PwSavOff shows.
        qz4t::EncodePowerSave(model_.table, c, std::to_string(model_.table.at(c, PwSavOffField)));
    }
}

void FormConversion::LoadDefaults() {
    const int band = model_.currentBand;
    FillDefaults(model_.table, band);
    // Locking before the boxes are filled does no harm, since read-only stops typing but not
    // setText.
    setFrequencyLocked(DefaultFrequenciesLocked(band));
    TableToForm();
}

void FormConversion::NormalizeRxFrequency(int channel, std::optional<double> presetKhz) {
    NormalizeFrequency(Side::Rx, channel, presetKhz);
}

void FormConversion::NormalizeTxFrequency(int channel, std::optional<double> presetKhz) {
    NormalizeFrequency(Side::Tx, channel, presetKhz);
}

// Takes the preset if there is one, otherwise the box's text, and brings both box and table to the
// normalised value. A clamped value is still stored, along with a message, a beep and a move of
// the focus to the box.
void FormConversion::NormalizeFrequency(Side side, int channel, std::optional<double> presetKhz) {
    QLineEdit* box = frequencyBox(side, channel);
    try {
        const double khz = presetKhz ? *presetKhz : ParseFrequencyText(latin1(box->text()));
        // For an unknown band the limits keep their previous values.
        if (const BandInfo* band = FindBand(model_.currentBand)) {
            bandLowerKhz_ = band->lowerKhz;
            bandUpperKhz_ = band->upperKhz;
        }
        const NormalizedFrequency result = qz4t::NormalizeFrequency(khz, model_.currentBand);
        if (result.clamp == Clamp::None) {
            status_.setErrMsg1(QString());
        } else {
            status_.setErrMsg1(Text(ClampMessage(result.clamp)));
            ui_.beep();
            if (focusRequest_) {
                focusRequest_(box);
            } else {
                box->setFocus();
            }
        }
        // An exception thrown before this step leaves both the box and the stored frequency as
        // they were.
        box->setText(QString::fromStdString(result.text));
        StoreFrequency(model_.table, channel, side, result.khz, model_.currentBand);
    } catch (const std::exception& failure) {
        // The receive side reports a failure in a box; the transmit side ends silently.
        if (side == Side::Rx) {
            const QString description = QString::fromLocal8Bit(failure.what());
            ui_.messageBox(description, description);
        }
    }
}

void FormConversion::setFrequencyLocked(bool locked) {
    for (int c = 0; c < kChannelCount; ++c) {
        grid_.RxFreq[c]->setReadOnly(locked);
        grid_.TxFreq[c]->setReadOnly(locked);
    }
}

bool FormConversion::frequencyLocked() const {
    // Channel 0 answers for the whole grid, because setFrequencyLocked gives all the frequency
    // boxes the same state; no separate flag is kept.
    return grid_.RxFreq[0]->isReadOnly();
}
