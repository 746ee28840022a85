#include "ui/editor/ChannelCopyPaste.h"

#include "ui/app/ChannelGrid.h"
#include "ui/app/ClickableLabel.h"
#include "ui/app/Form1.h"
#include "ui/app/FormConversion.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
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
    // From the keyboard (the Menu key, Shift+F10) the menu opens for the row of the control
    // that has the focus.
    for (QWidget* control : grid.basicTabStops()) {
        control->installEventFilter(this);
    }
    for (QWidget* control : grid.advancedTabStops()) {
        control->installEventFilter(this);
    }
    connect(form_.copy, &QAction::triggered, this, &ChannelCopyPaste::Copy);
    connect(form_.paste, &QAction::triggered, this, &ChannelCopyPaste::Paste);
    connect(form_.paste_to_all, &QAction::triggered, this, &ChannelCopyPaste::PasteToAll);
}

void ChannelCopyPaste::labelPressed(Qt::MouseButton button) {
    if (button == Qt::RightButton && checkFocusedBox_) {
        checkFocusedBox_();
    }
}

void ChannelCopyPaste::labelReleased(Qt::MouseButton button, int channel, const QPoint& globalPos) {
    if (button != Qt::RightButton) {
        return;
    }
    menuChannel_ = channel;
    form_.edit->popup(globalPos);
}

bool ChannelCopyPaste::eventFilter(QObject* watched, QEvent* event) {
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
    const auto cell = form_.grid().cellOf(watched);
    auto* control = static_cast<QWidget*>(watched);
    if (cell) {
        openForKeyboard(cell->channel, control);
    }
    return true;
}

void ChannelCopyPaste::openForKeyboard(int channel, QWidget* control) {
    // As the right button does: the focused box is checked first, then the menu opens.
    if (checkFocusedBox_) {
        checkFocusedBox_();
    }
    menuChannel_ = channel;
    form_.edit->popup(control->mapToGlobal(QPoint(0, control->height())));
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

void ChannelCopyPaste::pasteInto(int channel) {
    ChannelTable& table = form_.model().table;
    for (int f = kFirstCopied; f <= kLastCopied; ++f) {
        table.set(channel, f, clipboard_[static_cast<std::size_t>(f - 1)]);
    }
}

void ChannelCopyPaste::Paste() {
    if (!form_.linkIdle()) {
        return; // nothing replaces the table behind an exchange
    }
    form_.conversion().FormToTable();
    pasteInto(menuChannel_);
    form_.conversion().TableToForm();
}

void ChannelCopyPaste::PasteToAll() {
    if (!form_.linkIdle()) {
        return;
    }
    form_.conversion().FormToTable();
    for (int c = 0; c < kChannelCount; ++c) {
        pasteInto(c);
    }
    form_.conversion().TableToForm();
}
