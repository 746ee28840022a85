#include "ui/editor/KeyNavigation.h"

#include "core/model/TextHelpers.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/StatusLine.h"
#include "ui/base/WindowParts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>

namespace {

// The selection start as a text box reports it: the caret when nothing is selected.
int selectionStart(const QLineEdit* box) {
    return box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
}

} // namespace

KeyNavigation::KeyNavigation(QWidget* window, ChannelGrid& grid, StatusLine& status,
                             std::function<bool()> idle, std::function<void()> openServicePassword,
                             QObject* parent)
    : QObject(parent), window_(window), grid_(grid), status_(status), idle_(std::move(idle)),
      openServicePassword_(std::move(openServicePassword)) {
    // Key preview: an application filter sees each key before the control it is meant for.
    qApp->installEventFilter(this);
}

KeyNavigation::~KeyNavigation() {
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

bool KeyNavigation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window_) {
        return false;
    }
    // A key the control ignores travels on to its parents; the window handles it once, when
    // it reaches its first receiver: the window's own focus (kept while another program's
    // window is active).
    QWidget* focused = window_->focusWidget();
    if (focused != nullptr ? widget != focused : widget != window_) {
        return false;
    }
    if (qobject_cast<QMenuBar*>(focused) != nullptr) {
        return false;
    }
    return handleKey(static_cast<QKeyEvent*>(event), focused);
}

bool KeyNavigation::handleKey(QKeyEvent* event, QWidget* focused) {
    auto* box = qobject_cast<QLineEdit*>(focused);
    if (parityMove(event->key(), focused)) {
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        sendTab(true);
        break;
    case Qt::Key_Right:
        if (box == nullptr) {
            return fail(kNoTextSelection, focused);
        }
        if (selectionStart(box) == box->text().size()) {
            sendTab(true);
        }
        break;
    case Qt::Key_Left:
        if (box == nullptr) {
            return fail(kNoTextSelection, focused);
        }
        if (box->hasSelectedText()) {
            box->setCursorPosition(1);
        }
        if (selectionStart(box) == 0) {
            sendTab(false);
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        return columnMove(focused, event->key() == Qt::Key_Down);
    case Qt::Key_J: {
        const Qt::KeyboardModifiers shiftState =
            event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (shiftState == (Qt::ShiftModifier | Qt::AltModifier)) {
            if (idle_() && openServicePassword_) {
                QTimer::singleShot(0, this, [this] {
                    if (idle_()) {
                        openServicePassword_();
                    }
                });
            }
            // The combination types nothing into the focused box.
            return true;
        }
        // Any other combination with Alt does nothing either: a desktop that hands such a key
        // its letter (X11 does) would otherwise type it into the box.
        if (shiftState & Qt::AltModifier) {
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

// The parity label has no caret: Right and Left go on and back at once, Up and Down move within
// the parity column.
bool KeyNavigation::parityMove(int key, QWidget* focused) {
    const auto cell = grid_.cellOf(focused);
    if (!cell || cell->column != QLatin1String("ParityLabel")) {
        return false;
    }
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Left:
        sendTab(key == Qt::Key_Right);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = key == Qt::Key_Down ? 1 : -1;
        const int row = (cell->channel + step + kGridChannels) % kGridChannels;
        grid_.ParityLabel[static_cast<std::size_t>(row)]->setFocus(Qt::OtherFocusReason);
        return true;
    }
    default:
        return false;
    }
}

bool KeyNavigation::columnMove(QWidget* focused, bool down) {
    if (status_.tabShown() == LinkTestTab) {
        return false;
    }
    ChannelGrid& grid = grid_;
    const auto cell = grid.cellOf(focused);
    if (!cell) {
        return fail(kNotAnArrayElement, focused);
    }
    const TextColumn* column = grid.textColumn(cell->column);
    if (column == nullptr) {
        return fail(kNotAColumn, focused);
    }
    const int step = down ? 1 : -1;
    int row = cell->channel;
    for (int tries = 0; tries < kGridChannels - 1; ++tries) {
        row = (row + step + kGridChannels) % kGridChannels;
        QLineEdit* candidate = (*column)[static_cast<std::size_t>(row)];
        if (candidate->isEnabled()) {
            candidate->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    sendTab(true);
    return false;
}

bool KeyNavigation::fail(int errorNumber, QWidget* focused) {
    status_.setErrMsg1(QStringLiteral("Error Number ") +
                       QString::fromStdString(qz4t::NumberToText(errorNumber)));
    // Check boxes and buttons would move the focus on an arrow key, and the box reached
    // would replace the message with its own: the failed key stops here.
    return qobject_cast<QAbstractButton*>(focused) != nullptr;
}

void KeyNavigation::sendTab(bool forward) {
    QTimer::singleShot(0, this, [this, forward] {
        if (QApplication::activePopupWidget() != nullptr ||
            QApplication::activeModalWidget() != nullptr) {
            return;
        }
        // The window's own focus: another program's window may have become active since.
        QWidget* target = window_->focusWidget();
        if (target == nullptr) {
            target = window_;
        }
        QKeyEvent press(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        QApplication::sendEvent(target, &press);
    });
}
