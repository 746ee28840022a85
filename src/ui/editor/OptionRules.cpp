#include "ui/editor/OptionRules.h"

#include "core/model/RowConversion.h"
#include "ui/base/Announcer.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/FormConversion.h"

#include <QCheckBox>

using qz4t::OptionBox;

OptionRules::OptionRules(ChannelGrid& grid, FormConversion& conversion, Announcer* announcer,
                         QObject* parent)
    : QObject(parent), grid_(grid), conversion_(conversion), announcer_(announcer) {
    for (int c = 0; c < kGridChannels; ++c) {
        connect(grid_.ParityLabel[c], &ClickableLabel::clicked, this,
                [this, c] { parityClicked(c); });
    }
    attach({OptionBox::Broad, OptionBox::Cts485});
    grid_.whenAdvancedBuilt(this, [this] {
        attach({OptionBox::Ack, OptionBox::Echo, OptionBox::Nak2Dte, OptionBox::Add2Dte,
                OptionBox::RxAddForTx, OptionBox::AddFromDte});
    });
}

void OptionRules::attach(std::initializer_list<OptionBox> boxes) {
    for (int c = 0; c < kGridChannels; ++c) {
        for (const OptionBox box : boxes) {
            // The row's own painting changes boxes too: the rows ignore those.
            connect(OptionCheckBox(grid_, c, box), &QCheckBox::toggled, this,
                    [this, c, box](bool ticked) { conversion_.optionSet(c, box, ticked); });
        }
    }
}

void OptionRules::parityClicked(int c) {
    if (conversion_.parityPressed(c) && announcer_ != nullptr) {
        // A screen reader hears the new letter, however it was changed.
        const ClickableLabel* label = grid_.ParityLabel[c];
        announcer_->announce(label->accessibleName() + QStringLiteral(", ") + label->text());
    }
}
