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
    attach();
    grid_.whenAdvancedBuilt(this, [this] { attach(); });
}

void OptionRules::attach() {
    for (int c = 0; c < kGridChannels; ++c) {
        for (int bit = 0; bit < qz4t::kOptionBoxes; ++bit) {
            const auto box = static_cast<OptionBox>(bit);
            QCheckBox* check = OptionCheckBox(grid_, c, box);
            const bool basic = box == OptionBox::Broad || box == OptionBox::Cts485;
            if (check == nullptr || (basic ? basicAttached_ : advancedAttached_)) {
                continue;
            }
            // The row's own painting changes boxes too: the rows ignore those.
            connect(check, &QCheckBox::toggled, this,
                    [this, c, box](bool ticked) { conversion_.optionSet(c, box, ticked); });
        }
        if (!basicAttached_) {
            connect(grid_.ParityLabel[c], &ClickableLabel::clicked, this,
                    [this, c] { parityClicked(c); });
        }
    }
    basicAttached_ = true;
    advancedAttached_ = advancedAttached_ || grid_.advancedPageBuilt();
}

void OptionRules::parityClicked(int c) {
    if (conversion_.parityPressed(c) && announcer_ != nullptr) {
        // A screen reader hears the new letter, however it was changed.
        const ClickableLabel* label = grid_.ParityLabel[c];
        announcer_->announce(label->accessibleName() + QStringLiteral(", ") + label->text());
    }
}
