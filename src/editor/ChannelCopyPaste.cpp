/*
 * Copies the settings of one channel and pastes them into another or into all, driven by a
 * right-click menu on the channel labels. Releasing the right button notes the channel and opens
 * the menu, whose actions then work on that channel. Each action first brings the form's values
 * into the table, and the pastes write the table back to the form afterwards.
 */
#include "editor/ChannelCopyPaste.h"

#include "app/ChannelGrid.h"
#include "app/ClickableLabel.h"
#include "app/Form1.h"
#include "app/FormConversion.h"

#include <QAction>
#include <QMenu>

using namespace qz4t;

namespace {
constexpr int kFirstCopied = RxCtl1;     // field 2
constexpr int kLastCopied = PwSavaField; // field 26
} // namespace

ChannelCopyPaste::ChannelCopyPaste(Form1& form, std::function<void()> checkFocusedBox,
                                   QObject* parent)
    : QObject(parent), form_(form), checkFocusedBox_(std::move(checkFocusedBox)) {
    ChannelGrid& grid = form_.grid();
    for (const LabelColumn* labels : {&grid.LabelChan, &grid.LabelChan2}) {
        for (int c = 0; c < kGridChannels; ++c) {
            ClickableLabel* label = (*labels)[static_cast<std::size_t>(c)];
            connect(label, &ClickableLabel::pressed, this,
                    [this](Qt::MouseButton button, QPoint) { labelPressed(button); });
            connect(label, &ClickableLabel::released, this,
                    [this, c](Qt::MouseButton button, QPoint globalPos) {
                        labelReleased(button, c, globalPos);
                    });
        }
    }
    connect(form_.copy, &QAction::triggered, this, &ChannelCopyPaste::Copy);
    connect(form_.paste, &QAction::triggered, this, &ChannelCopyPaste::Paste);
    connect(form_.paste_to_all, &QAction::triggered, this, &ChannelCopyPaste::PasteToAll);
}

void ChannelCopyPaste::labelPressed(Qt::MouseButton button) {
    // Done on the press, so the check has run before the release opens the menu.
    if (button == Qt::RightButton && checkFocusedBox_) {
        checkFocusedBox_();
    }
}

void ChannelCopyPaste::labelReleased(Qt::MouseButton button, int channel, const QPoint& globalPos) {
    if (button != Qt::RightButton) {
        return;
    }
    // Set before the menu opens, because the triggered actions carry no channel of their own.
    menuChannel_ = channel;
    form_.edit->popup(globalPos);
}

void ChannelCopyPaste::Copy() {
    form_.conversion().FormToTable();
    const ChannelTable& table = form_.model().table;
    for (int f = kFirstCopied; f <= kLastCopied; ++f) {
        clipboard_[static_cast<std::size_t>(f - 1)] = table.at(menuChannel_, f);
    }
    form_.paste->setEnabled(true);
    form_.paste_to_all->setEnabled(true);
}

// Field 1 is outside the copied range, so the receiving channel keeps its own number.
void ChannelCopyPaste::pasteInto(int channel) {
    ChannelTable& table = form_.model().table;
    for (int f = kFirstCopied; f <= kLastCopied; ++f) {
        table.set(channel, f, clipboard_[static_cast<std::size_t>(f - 1)]);
    }
}

void ChannelCopyPaste::Paste() {
    // Without this, TableToForm would replace edits not yet in the table with older values.
    form_.conversion().FormToTable();
    pasteInto(menuChannel_);
    form_.conversion().TableToForm();
}

void ChannelCopyPaste::PasteToAll() {
    form_.conversion().FormToTable();
    // The copied channel is included, so changes made to it since the copy are replaced as well.
    for (int c = 0; c < kChannelCount; ++c) {
        pasteInto(c);
    }
    form_.conversion().TableToForm();
}
