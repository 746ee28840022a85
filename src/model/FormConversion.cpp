/*
 * Copies channel settings between the byte table in the model and the widgets of the channel grid,
 * in both directions. TableToForm writes table values into the boxes and applies the rules that
 * clear, fix or disable boxes the chosen options exclude; FormToTable turns the boxes back into
 * bytes. Frequencies are normalized for the current band on either route, then written to box and
 * table together. EncodePowerSave takes the radio baud code from the table but the PwSavOff text
 * from the form, so a baud change in the form has to pass through FormToTable first.
 */
#include "model/FormConversion.h"

#include "app/ChannelGrid.h"
#include "app/ClickableLabel.h"
#include "app/StatusLine.h"
#include "app/UiServices.h"
#include "model/Bands.h"
#include "model/Codes.h"
#include "model/Defaults.h"
#include "model/PowerSave.h"
#include "model/TextHelpers.h"

#include <QCheckBox>
#include <QLineEdit>

#include <cmath>
#include <exception>

using namespace qz4t;

namespace {

std::string latin1(const QString& text) {
    return text.toLatin1().toStdString();
}

QString fromView(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString decimal(int value) {
    return QString::number(value);
}

// The check boxes of a channel in the order of the option bits 0..7.
std::array<QCheckBox*, 8> optionBoxes(const ChannelGrid& grid, int c) {
    return {grid.Broad[c],   grid.Ack[c],        grid.Echo[c],       grid.Nak2Dte[c],
            grid.Add2Dte[c], grid.RxAddForTx[c], grid.AddFromDte[c], grid.Cts485[c]};
}

} // namespace

// Unchecking a checked box emits its toggled signal, so connected handlers can run before the box
// is disabled.
void ClearAndDisable(QCheckBox* box) {
    box->setChecked(false);
    box->setEnabled(false);
}

// Forces the three addresses to 1, 2 and 0 and locks them. It overwrites whatever the boxes hold,
// so the table's addresses have to be loaded before this call, not after.
void FixAddressesFromDte(ChannelGrid& grid, int c) {
    ClearAndDisable(grid.RxAddForTx[c]);
    grid.SysCode[c]->setText(QStringLiteral("1"));
    grid.TarAdr[c]->setText(QStringLiteral("2"));
    grid.DigAdr[c]->setText(QStringLiteral("0"));
    grid.SysCode[c]->setEnabled(false);
    grid.TarAdr[c]->setEnabled(false);
    grid.DigAdr[c]->setEnabled(false);
}

void FixAddressesForReceivedAddress(ChannelGrid& grid, int c) {
    ClearAndDisable(grid.AddFromDte[c]);
    grid.TarAdr[c]->setText(QStringLiteral("2"));
    grid.DigAdr[c]->setText(QStringLiteral("0"));
    grid.TarAdr[c]->setEnabled(false);
    grid.DigAdr[c]->setEnabled(false);
}

FormConversion::FormConversion(ModelState& model, ChannelGrid& grid, StatusLine& status,
                               UiServices& ui, QObject* parent)
    : QObject(parent), model_(model), grid_(grid), status_(status), ui_(ui) {}

QLineEdit* FormConversion::frequencyBox(Side side, int channel) const {
    return side == Side::Rx ? grid_.RxFreq[channel] : grid_.TxFreq[channel];
}

void FormConversion::TableToForm() {
    const ChannelTable& table = model_.table;
    for (int c = 0; c < kChannelCount; ++c) {
        const int format = table.at(c, DteFormat);
        // One byte carries two codes: the low four bits select the baud text, the high four the
        // parity text. With 0x23, baud code 3 and parity code 2 are looked up. A code without a
        // text leaves the earlier content of the box standing.
        if (const auto text = DteBaudText(format & 0x0F)) {
            grid_.BaudDte[c]->setText(fromView(*text));
        }
        if (const auto text = ParityText(format >> 4)) {
            grid_.ParityLabel[c]->setText(fromView(*text));
        }
        if (const auto text = RadioBaudText(table.at(c, BaudRadioField))) {
            grid_.BaudRadio[c]->setText(fromView(*text));
        }
        // Each box's option rule runs as soon as its value changes, before the next bit.
        const int options = model_.table.at(c, ChannelOptions);
        const auto boxes = optionBoxes(grid_, c);
        for (int bit = 0; bit < 8; ++bit) {
            boxes[static_cast<std::size_t>(bit)]->setChecked((options >> bit) & 1);
        }
        grid_.Repeat[c]->setText(decimal(table.at(c, RepeatField)));
        grid_.TimeDtx[c]->setText(decimal(table.at(c, TimeDtxField)));
        // Has to follow the Repeat text: unless Ack decides the mode, these rules replace the
        // loaded count with 0.
        ApplyModeRules(c);
        grid_.SysCode[c]->setText(decimal(table.at(c, SysCodeField)));
        grid_.ItsAdr[c]->setText(decimal(table.at(c, ItsAdrField)));
        grid_.TarAdr[c]->setText(decimal(table.at(c, TarAdrField)));
        grid_.DigAdr[c]->setText(decimal(table.at(c, DigAdrField)));
        // AddFromDte is tested first and wins if both boxes are checked, because
        // FixAddressesFromDte clears RxAddForTx.
        if (grid_.AddFromDte[c]->isChecked()) {
            FixAddressesFromDte(grid_, c);
        } else if (grid_.RxAddForTx[c]->isChecked()) {
            FixAddressesForReceivedAddress(grid_, c);
        } else {
            if (grid_.Broad[c]->isChecked()) {
                ClearAndDisable(grid_.RxAddForTx[c]);
            } else {
                grid_.RxAddForTx[c]->setEnabled(true);
            }
            grid_.SysCode[c]->setEnabled(true);
            grid_.TarAdr[c]->setEnabled(true);
            grid_.DigAdr[c]->setEnabled(true);
        }
        grid_.PwSavOff[c]->setText(decimal(table.at(c, PwSavOffField)));
        grid_.PwSava[c]->setText(decimal(table.at(c, PwSavaField)));
    }
    // The stored frequency is passed as a preset, so the old text of the box is not parsed.
    for (Side side : {Side::Rx, Side::Tx}) {
        for (int c = 0; c < kChannelCount; ++c) {
            NormalizeFrequency(side, c, LoadFrequency(model_.table, c, side, model_.currentBand));
        }
    }
}

// The first checked box in the order Broad, Echo, Ack decides the mode, and the boxes it excludes
// are cleared and disabled. If Broad and Echo both arrive checked, Broad stays and Echo is
// cleared. Repeat is enabled only under Ack; in the other modes it is set to 0.
void FormConversion::ApplyModeRules(int c) {
    QCheckBox* broad = grid_.Broad[c];
    QCheckBox* ack = grid_.Ack[c];
    QCheckBox* echo = grid_.Echo[c];
    QCheckBox* nak = grid_.Nak2Dte[c];
    QLineEdit* repeat = grid_.Repeat[c];
    auto repeatOff = [repeat] {
        repeat->setText(QStringLiteral("0"));
        repeat->setEnabled(false);
    };
    if (broad->isChecked()) {
        broad->setEnabled(true);
        ClearAndDisable(ack);
        repeatOff();
        ClearAndDisable(nak);
        ClearAndDisable(echo);
        ClearAndDisable(grid_.Add2Dte[c]);
        ClearAndDisable(grid_.RxAddForTx[c]);
    } else if (echo->isChecked()) {
        echo->setEnabled(true);
        ClearAndDisable(broad);
        ClearAndDisable(ack);
        repeatOff();
        ClearAndDisable(nak);
    } else if (ack->isChecked()) {
        ClearAndDisable(broad);
        ClearAndDisable(echo);
        nak->setEnabled(true);
        repeat->setEnabled(true);
    } else {
        broad->setEnabled(true);
        echo->setEnabled(true);
        ClearAndDisable(nak);
        repeatOff();
    }
}

// Rounds to a whole number before the range test: 255.4 is stored as 255, while 255.6 becomes 256
// and leaves the old byte in place. Under the default rounding mode halves go to the even
// neighbour, so 2.5 gives 2.
void FormConversion::storeNumber(int channel, int field, const QString& text) {
    const double value = std::nearbyint(NumericValue(latin1(text)));
    if (value < 0 || value > 255) {
        // The table holds one byte: such a value is left out rather than wrapped (the
        // editor's checks refuse it before it gets here).
        return;
    }
    model_.table.set(channel, field, static_cast<std::uint8_t>(value));
}

void FormConversion::FormToTable() {
    // Runs before the boxes are read, so that a change it makes to the form still reaches the
    // table.
    if (pendingEditCheck_) {
        pendingEditCheck_();
    }
    ChannelTable& table = model_.table;
    for (int c = 0; c < kChannelCount; ++c) {
        storeNumber(c, SysCodeField, grid_.SysCode[c]->text());
        storeNumber(c, ItsAdrField, grid_.ItsAdr[c]->text());
        storeNumber(c, TarAdrField, grid_.TarAdr[c]->text());
        storeNumber(c, DigAdrField, grid_.DigAdr[c]->text());
        // Only the low four bits are replaced: 0x23 with baud code 5 becomes 0x25. A text without
        // a code leaves them unchanged. The code is ORed in unmasked, so it must fit in four bits.
        if (const auto code = DteBaudCode(latin1(grid_.BaudDte[c]->text()))) {
            table.set(c, DteFormat,
                      static_cast<std::uint8_t>((table.at(c, DteFormat) & 0xF0) | *code));
        }
        // Reads the byte afresh to keep the baud bits written just above: 0x25 with parity code 1
        // becomes 0x15.
        if (const auto code = ParityCode(latin1(grid_.ParityLabel[c]->text()))) {
            table.set(c, DteFormat,
                      static_cast<std::uint8_t>((table.at(c, DteFormat) & 0x0F) | (*code << 4)));
        }
        if (const auto code = RadioBaudCode(latin1(grid_.BaudRadio[c]->text()))) {
            table.set(c, BaudRadioField, static_cast<std::uint8_t>(*code));
        }
        // Bit by bit, the boxes replace the stored options: 0x05 has Broad and Echo set, and
        // unchecking Echo clears bit 2, leaving 0x01.
        int options = table.at(c, ChannelOptions);
        const auto boxes = optionBoxes(grid_, c);
        for (int bit = 0; bit < 8; ++bit) {
            if (boxes[static_cast<std::size_t>(bit)]->isChecked()) {
                options |= 1 << bit;
            } else {
                options &= ~(1 << bit);
            }
        }
        table.set(c, ChannelOptions, static_cast<std::uint8_t>(options));
        if (options & AckBit) {
            storeNumber(c, RepeatField, grid_.Repeat[c]->text());
        } else {
            table.set(c, RepeatField, 0);
        }
        storeNumber(c, TimeDtxField, grid_.TimeDtx[c]->text());
        storeNumber(c, PwSavOffField, grid_.PwSavOff[c]->text());
        storeNumber(c, PwSavaField, grid_.PwSava[c]->text());
        NormalizeRxFrequency(c);
        NormalizeTxFrequency(c);
    }
}

void FormConversion::EncodePowerSave() {
    for (int c = 0; c < kChannelCount; ++c) {
        const int ticks = PowerSaveTicks(model_.table.at(c, BaudRadioField),
                                         NumericValue(latin1(grid_.PwSavOff[c]->text())));
        const auto [high, low] = PowerSaveBytes(ticks);
        model_.table.set(c, PwSavTicksHigh, high);
        model_.table.set(c, PwSavTicksLow, low);
    }
}

// The table is filled first because TableToForm shows what it holds. Locking the boxes beforehand
// does not hinder the display: read-only stops typing, not setText.
void FormConversion::LoadDefaults() {
    const int band = model_.currentBand;
    FillDefaults(model_.table, band);
    setFrequencyLocked(DefaultFrequenciesLocked(band));
    TableToForm();
}

void FormConversion::NormalizeRxFrequency(int channel, std::optional<double> presetKhz) {
    NormalizeFrequency(Side::Rx, channel, presetKhz);
}

void FormConversion::NormalizeTxFrequency(int channel, std::optional<double> presetKhz) {
    NormalizeFrequency(Side::Tx, channel, presetKhz);
}

// Takes the preset if there is one, otherwise the text of the box. Box and table are written from
// the same result at the end, so an exception during parsing or normalizing leaves both as they
// were.
void FormConversion::NormalizeFrequency(Side side, int channel, std::optional<double> presetKhz) {
    QLineEdit* box = frequencyBox(side, channel);
    try {
        const double khz = presetKhz ? *presetKhz : ParseFrequencyText(latin1(box->text()));
        if (const BandInfo* band = FindBand(model_.currentBand)) {
            bandLowerKhz_ = band->lowerKhz;
            bandUpperKhz_ = band->upperKhz;
        }
        // The qz4t:: prefix is required: inside the class, the member of the same name hides the
        // free function.
        const NormalizedFrequency result = qz4t::NormalizeFrequency(khz, model_.currentBand);
        if (result.clamp == Clamp::None) {
            status_.setErrMsg1(QString());
        } else {
            status_.setErrMsg1(fromView(ClampMessage(result.clamp)));
            ui_.beep();
            if (focusRequest_) {
                focusRequest_(box);
            } else {
                box->setFocus();
            }
        }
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

// The first receive box speaks for all of them, which holds as long as read-only is changed
// through setFrequencyLocked alone.
bool FormConversion::frequencyLocked() const {
    return grid_.RxFreq[0]->isReadOnly();
}
