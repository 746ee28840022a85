/*
 * Copies the settings of one channel and pastes them into another channel or into all of them,
 * from a pop-up menu opened by a right click on a channel's label or from the keyboard. Either way
 * stores the row in menuChannel_ before the menu opens, and Copy and Paste work on that row. The
 * values travel through the model's table, not the controls: an edit in progress is taken in
 * first, the table is read or written, and after a paste TableToForm brings the form up to date.
 */
#include "ui/editor/ChannelCopyPaste.h"

#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/FormConversion.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

using namespace qz4t;

namespace {
// Both ends are included, which makes 25 fields. Field 1 is neither copied nor overwritten by a
// paste.
constexpr int kFirstCopied = RxCtl1;     // field 2
constexpr int kLastCopied = PwSavaField; // field 26
} // namespace

ChannelCopyPaste::ChannelCopyPaste(const ChannelMenu& menu, ChannelGrid& grid,
                                   qz4t::ModelState& model, FormConversion& conversion,
                                   IdleTest idle, std::function<void()> checkFocusedBox,
                                   QObject* parent)
    : QObject(parent), menu_(menu), grid_(grid), model_(model), conversion_(conversion),
      idle_(std::move(idle)), checkFocusedBox_(std::move(checkFocusedBox)) {
    watchPage(grid.LabelChan, grid.basicTabStops());
    // The labels and controls of the second page are connected once that page is built.
    grid.whenAdvancedBuilt(
        this, [this, &grid] { watchPage(grid.LabelChan2.built(), grid.advancedTabStops()); });
    connect(menu_.copy, &QAction::triggered, this, &ChannelCopyPaste::Copy);
    connect(menu_.paste, &QAction::triggered, this, &ChannelCopyPaste::Paste);
    connect(menu_.pasteToAll, &QAction::triggered, this, &ChannelCopyPaste::PasteToAll);
}

void ChannelCopyPaste::watchPage(const LabelColumn& labels, const std::vector<QWidget*>& stops) {
    for (int c = 0; c < kGridChannels; ++c) {
        // Used without a null test, so the page's labels must all exist when this is called.
        ClickableLabel* label = labels[static_cast<std::size_t>(c)];
        connect(label, &ClickableLabel::pressed, this,
                [this](Qt::MouseButton button, QPoint) { labelPressed(button); });
        connect(label, &ClickableLabel::released, this,
                [this, c](Qt::MouseButton button, QPoint globalPos) {
                    labelReleased(button, c, globalPos);
                });
    }
    // From the keyboard (the Menu key, Shift+F10) the menu opens for the row of the control
    // that has the focus.
    for (QWidget* control : stops) {
        control->installEventFilter(this);
    }
}

void ChannelCopyPaste::labelPressed(Qt::MouseButton button) {
    // The check runs on the press and the menu opens on the release, so the box is dealt with
    // before the menu appears.
    if (button == Qt::RightButton && checkFocusedBox_) {
        checkFocusedBox_();
    }
}

void ChannelCopyPaste::labelReleased(Qt::MouseButton button, int channel, const QPoint& globalPos) {
    if (button != Qt::RightButton) {
        return;
    }
    // popup() returns at once and the chosen entry fires later, so the row has to be stored by
    // then.
    menuChannel_ = channel;
    menu_.menu->popup(globalPos);
}

bool ChannelCopyPaste::eventFilter(QObject* watched, QEvent* event) {
    // Both keyboard routes are caught: a context-menu event caused by a key, and Shift+F10 as a
    // plain key press with no other modifier. Context-menu events from the mouse pass through
    // untouched.
    bool wanted = false;
    if (event->type() == QEvent::ContextMenu) {
        wanted = static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        wanted = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
    }
    if (!wanted) {
        return false;
    }
    const auto cell = grid_.cellOf(watched);
    auto* control = static_cast<QWidget*>(watched);
    if (cell) {
        openForKeyboard(cell->channel, control);
    }
    // The key is consumed even when the control belongs to no cell and no menu opens.
    return true;
}

void ChannelCopyPaste::openForKeyboard(int channel, QWidget* control) {
    // As the right button does: the focused box is checked first, then the menu opens.
    if (checkFocusedBox_) {
        checkFocusedBox_();
    }
    menuChannel_ = channel;
    menu_.menu->popup(control->mapToGlobal(QPoint(0, control->height())));
}

void ChannelCopyPaste::Copy() {
    conversion_.takeEditInProgress();
    const ChannelTable& table = model_.table;
    for (int f = kFirstCopied; f <= kLastCopied; ++f) {
        // Field f lies in slot f - 1, so fields 2 to 26 use slots 1 to 25; pasteInto reads them
        // back the same way.
        clipboard_[static_cast<std::size_t>(f - 1)] = table.at(menuChannel_, f);
    }
    // From here on there is something to paste; ChannelMenu::disablePaste turns both entries off
    // again.
    menu_.paste->setEnabled(true);
    menu_.pasteToAll->setEnabled(true);
}

void ChannelCopyPaste::pasteInto(int channel) {
    // Changes the table only. The callers refresh the form afterwards, once for however many
    // channels were written.
    ChannelTable& table = model_.table;
    for (int f = kFirstCopied; f <= kLastCopied; ++f) {
        table.set(channel, f, clipboard_[static_cast<std::size_t>(f - 1)]);
    }
}

void ChannelCopyPaste::Paste() {
    if (!idle_()) {
        return; // nothing replaces the table behind an exchange
    }
    // Done before the paste, so that the unfinished edit cannot land on top of the pasted values.
    conversion_.takeEditInProgress();
    pasteInto(menuChannel_);
    conversion_.TableToForm();
}

void ChannelCopyPaste::PasteToAll() {
    if (!idle_()) {
        return;
    }
    conversion_.takeEditInProgress();
    // The row the menu was opened on is written as well, like the rest.
    for (int c = 0; c < kChannelCount; ++c) {
        pasteInto(c);
    }
    conversion_.TableToForm();
}
