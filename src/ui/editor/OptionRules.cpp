#include "ui/editor/OptionRules.h"

#include "core/model/ChannelTable.h"
#include "core/model/Codes.h"
#include "ui/base/Announcer.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/FormConversion.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

QString tableText(const qz4t::ChannelTable& table, int channel, int field) {
    return QString::number(table.at(channel, field));
}

} // namespace

OptionRules::OptionRules(ChannelGrid& grid, const qz4t::ChannelTable& table,
                         std::function<void(int)> changed, Announcer* announcer, QObject* parent)
    : QObject(parent), grid_(grid), table_(table), changed_(std::move(changed)),
      announcer_(announcer) {
    for (int c = 0; c < kGridChannels; ++c) {
        connect(grid_.Broad[c], &QCheckBox::toggled, this,
                [this, c](bool ticked) { broadChanged(c, ticked); });
        connect(grid_.Ack[c], &QCheckBox::toggled, this,
                [this, c](bool ticked) { ackChanged(c, ticked); });
        connect(grid_.Echo[c], &QCheckBox::toggled, this,
                [this, c](bool ticked) { echoChanged(c, ticked); });
        connect(grid_.AddFromDte[c], &QCheckBox::toggled, this,
                [this, c](bool ticked) { addFromDteChanged(c, ticked); });
        connect(grid_.RxAddForTx[c], &QCheckBox::toggled, this,
                [this, c](bool ticked) { rxAddForTxChanged(c, ticked); });
        connect(grid_.ParityLabel[c], &ClickableLabel::clicked, this,
                [this, c] { parityClicked(c); });
        // After the box's own rule (connected above): the row is told as the rule left it.
        for (int bit = 0; bit < qz4t::kOptionBoxes; ++bit) {
            connect(OptionCheckBox(grid_, c, static_cast<qz4t::OptionBox>(bit)),
                    &QCheckBox::toggled, this, [this, c] { tell(c); });
        }
        connect(grid_.ParityLabel[c], &ClickableLabel::clicked, this, [this, c] { tell(c); });
    }
}

void OptionRules::tell(int c) {
    if (changed_) {
        changed_(c);
    }
}

void OptionRules::broadChanged(int c, bool ticked) {
    ApplyModeSteps(grid_, c, qz4t::ModeRule(qz4t::OptionBox::Broad, ticked));
}

void OptionRules::ackChanged(int c, bool ticked) {
    ApplyModeSteps(grid_, c, qz4t::ModeRule(qz4t::OptionBox::Ack, ticked));
}

void OptionRules::echoChanged(int c, bool ticked) {
    ApplyModeSteps(grid_, c, qz4t::ModeRule(qz4t::OptionBox::Echo, ticked));
}

void OptionRules::addFromDteChanged(int c, bool ticked) {
    if (ticked) {
        FixAddressesFromDte(grid_, c);
    } else {
        grid_.RxAddForTx[c]->setEnabled(true);
        grid_.SysCode[c]->setEnabled(true);
        grid_.TarAdr[c]->setEnabled(true);
        grid_.DigAdr[c]->setEnabled(true);
        // The table's values, which may differ from what the boxes showed before.
        grid_.SysCode[c]->setText(tableText(table_, c, qz4t::SysCodeField));
        grid_.TarAdr[c]->setText(tableText(table_, c, qz4t::TarAdrField));
        grid_.DigAdr[c]->setText(tableText(table_, c, qz4t::DigAdrField));
    }
}

void OptionRules::rxAddForTxChanged(int c, bool ticked) {
    if (ticked) {
        FixAddressesForReceivedAddress(grid_, c);
    } else {
        grid_.AddFromDte[c]->setEnabled(true);
        grid_.TarAdr[c]->setEnabled(true);
        grid_.DigAdr[c]->setEnabled(true);
        grid_.TarAdr[c]->setText(tableText(table_, c, qz4t::TarAdrField));
        grid_.DigAdr[c]->setText(tableText(table_, c, qz4t::DigAdrField));
    }
}

void OptionRules::parityClicked(int c) {
    ClickableLabel* label = grid_.ParityLabel[c];
    if (const auto next = qz4t::NextParity(label->text().toStdString())) {
        label->setText(QString::fromLatin1(next->data(), static_cast<qsizetype>(next->size())));
        // A screen reader hears the new letter, however it was changed.
        if (announcer_ != nullptr) {
            announcer_->announce(label->accessibleName() + QStringLiteral(", ") + label->text());
        }
    }
}
