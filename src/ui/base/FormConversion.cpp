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

#include <cmath>
#include <exception>
#include <string>

using namespace qz4t;

namespace {

std::string latin1(const QString& text) {
    return text.toLatin1().toStdString();
}

void setText(QLineEdit* box, const std::string& text) {
    box->setText(QString::fromStdString(text));
}

} // namespace

std::vector<int> AllChannels() {
    std::vector<int> all;
    for (int c = 0; c < kChannelCount; ++c) {
        all.push_back(c);
    }
    return all;
}

void ClearAndDisable(QCheckBox* box) {
    box->setChecked(false);
    box->setEnabled(false);
}

QCheckBox* OptionCheckBox(const ChannelGrid& grid, int c, OptionBox box) {
    switch (box) {
    case OptionBox::Broad:
        return grid.Broad[c];
    case OptionBox::Ack:
        return grid.Ack[c];
    case OptionBox::Echo:
        return grid.Echo[c];
    case OptionBox::Nak2Dte:
        return grid.Nak2Dte[c];
    case OptionBox::Add2Dte:
        return grid.Add2Dte[c];
    case OptionBox::RxAddForTx:
        return grid.RxAddForTx[c];
    case OptionBox::AddFromDte:
        return grid.AddFromDte[c];
    case OptionBox::Cts485:
        return grid.Cts485[c];
    }
    return nullptr;
}

void ApplyModeSteps(ChannelGrid& grid, int c, const std::vector<ModeStep>& steps) {
    for (const ModeStep& step : steps) {
        switch (step.action) {
        case ModeStep::ClearAndDisable:
            ClearAndDisable(OptionCheckBox(grid, c, step.box));
            break;
        case ModeStep::Enable:
            OptionCheckBox(grid, c, step.box)->setEnabled(true);
            break;
        case ModeStep::RepeatOff:
            grid.Repeat[c]->setText(QStringLiteral("0"));
            grid.Repeat[c]->setEnabled(false);
            break;
        case ModeStep::RepeatOn:
            grid.Repeat[c]->setEnabled(true);
            break;
        }
    }
}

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
    : QObject(parent), model_(model), grid_(grid), status_(status), ui_(ui) {
    // A text set by the program (a rule, a paste, a step of a frequency) is in the table at
    // once; the user's typing when the box is left or committed.
    for (const TextColumn* column : grid_.numericColumns()) {
        for (int c = 0; c < kGridChannels; ++c) {
            QLineEdit* box = (*column)[static_cast<std::size_t>(c)];
            connect(box, &QLineEdit::textChanged, this, [this, box, c] {
                if (!editing_ || editing_() != box) {
                    takeRow(c);
                }
            });
        }
    }
}

QLineEdit* FormConversion::frequencyBox(Side side, int channel) const {
    return side == Side::Rx ? grid_.RxFreq[channel] : grid_.TxFreq[channel];
}

void FormConversion::TableToForm() {
    TableToForm(AllChannels());
}

void FormConversion::TableToForm(const std::vector<int>& channels, bool exact) {
    const bool drawing = drawing_;
    drawing_ = true;
    for (const int c : channels) {
        drawRow(c);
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
    if (!drawing_) {
        RowToTable(model_.table, c, rowFromGrid(c));
    }
}

void FormConversion::optionChanged(int c) {
    if (!drawing_) {
        takeEditInProgress();
        takeRow(c);
    }
}

void FormConversion::takeEditInProgress() {
    if (pendingEditCheck_) {
        pendingEditCheck_();
    }
}

void FormConversion::drawRow(int c) {
    const ChannelRow row = RowFromTable(model_.table, c);
    if (row.baudDte) {
        grid_.BaudDte[c]->setText(QString::fromStdString(*row.baudDte));
    }
    if (row.parity) {
        grid_.ParityLabel[c]->setText(QString::fromStdString(*row.parity));
    }
    if (row.baudRadio) {
        grid_.BaudRadio[c]->setText(QString::fromStdString(*row.baudRadio));
    }
    // Each box's option rule runs as soon as its value changes, before the next bit.
    for (int bit = 0; bit < kOptionBoxes; ++bit) {
        OptionCheckBox(grid_, c, static_cast<OptionBox>(bit))
            ->setChecked(row.options[static_cast<std::size_t>(bit)]);
    }
    setText(grid_.Repeat[c], row.repeat);
    setText(grid_.TimeDtx[c], row.timeDtx);
    ApplyModeRules(c);
    setText(grid_.SysCode[c], row.sysCode);
    setText(grid_.ItsAdr[c], row.itsAdr);
    setText(grid_.TarAdr[c], row.tarAdr);
    setText(grid_.DigAdr[c], row.digAdr);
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
    setText(grid_.PwSavOff[c], row.pwSavOff);
    setText(grid_.PwSava[c], row.pwSava);
}

void FormConversion::ApplyModeRules(int c) {
    OptionTicks ticks{};
    for (int bit = 0; bit < kOptionBoxes; ++bit) {
        ticks[static_cast<std::size_t>(bit)] =
            OptionCheckBox(grid_, c, static_cast<OptionBox>(bit))->isChecked();
    }
    ApplyModeSteps(grid_, c, ModeRulesFor(ticks));
}

ChannelRow FormConversion::rowFromGrid(int c) const {
    ChannelRow row;
    row.baudDte = latin1(grid_.BaudDte[c]->text());
    row.parity = latin1(grid_.ParityLabel[c]->text());
    row.baudRadio = latin1(grid_.BaudRadio[c]->text());
    row.sysCode = latin1(grid_.SysCode[c]->text());
    row.itsAdr = latin1(grid_.ItsAdr[c]->text());
    row.tarAdr = latin1(grid_.TarAdr[c]->text());
    row.digAdr = latin1(grid_.DigAdr[c]->text());
    row.timeDtx = latin1(grid_.TimeDtx[c]->text());
    row.repeat = latin1(grid_.Repeat[c]->text());
    row.pwSavOff = latin1(grid_.PwSavOff[c]->text());
    row.pwSava = latin1(grid_.PwSava[c]->text());
    for (int bit = 0; bit < kOptionBoxes; ++bit) {
        row.options[static_cast<std::size_t>(bit)] =
            OptionCheckBox(grid_, c, static_cast<OptionBox>(bit))->isChecked();
    }
    return row;
}

void FormConversion::FormToTable() {
    takeEditInProgress();
    for (int c = 0; c < kChannelCount; ++c) {
        RowToTable(model_.table, c, rowFromGrid(c));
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
    setFrequencyLocked(DefaultFrequenciesLocked(band));
    TableToForm();
}

void FormConversion::NormalizeRxFrequency(int channel, std::optional<double> presetKhz) {
    NormalizeFrequency(Side::Rx, channel, presetKhz);
}

void FormConversion::NormalizeTxFrequency(int channel, std::optional<double> presetKhz) {
    NormalizeFrequency(Side::Tx, channel, presetKhz);
}

void FormConversion::NormalizeFrequency(Side side, int channel, std::optional<double> presetKhz) {
    QLineEdit* box = frequencyBox(side, channel);
    try {
        const double khz = presetKhz ? *presetKhz : ParseFrequencyText(latin1(box->text()));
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
    return grid_.RxFreq[0]->isReadOnly();
}
