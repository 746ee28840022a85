#include "ui/editor/GridFocus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

// Focus lent for a while, not a move: the box keeps its place as the window's focus.
bool isSuspension(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
           reason == Qt::MenuBarFocusReason;
}

// Guards the handlers against focus events they cause themselves.
class Reentry {
public:
    explicit Reentry(bool& flag) : flag_(flag) { flag_ = true; }
    ~Reentry() { flag_ = false; }
    Reentry(const Reentry&) = delete;
    Reentry& operator=(const Reentry&) = delete;

private:
    bool& flag_;
};

} // namespace

GridFocus::GridFocus(QObject* parent) : QObject(parent) {}

void GridFocus::attach(QLineEdit* box, int channel, BoxRules* rules) {
    boxes_.insert(box, Entry{channel, rules});
    box->installEventFilter(this);
}

void GridFocus::CheckForMouse(QLineEdit* box) {
    if (box->selectionLength() == 0) {
        box->selectAll();
    }
}

void GridFocus::returnFocus(QLineEdit* box) {
    pending_ = box;
    // Asked for outside a focus change (a box clamped while the grid is filled from the table):
    // remember where the focus stood, so that a move the program makes before the return runs
    // (the focus to Read at the end of a read) is not undone by it.
    fillReturn_ = !inHandler_;
    focusAtRequest_ = box->window()->focusWidget();
    if (!scheduled_) {
        scheduled_ = true;
        QTimer::singleShot(0, this, &GridFocus::executeReturn);
    }
}

void GridFocus::executeReturn() {
    scheduled_ = false;
    QLineEdit* box = pending_;
    if (box != nullptr && fillReturn_) {
        QWidget* now = box->window()->focusWidget();
        if (now != focusAtRequest_ && !boxes_.contains(now)) {
            // The focus was put elsewhere after the clamp: that later move stands, as it would
            // have had the box taken the focus at once. The message slot keeps the limit.
            pending_ = nullptr;
            passedThrough_.clear();
            return;
        }
    }
    if (box != nullptr && !box->hasFocus()) {
        const bool canTake = box->isVisible() && box->isEnabled() &&
                             box->window()->isActiveWindow() &&
                             QApplication::activePopupWidget() == nullptr &&
                             QApplication::activeModalWidget() == nullptr;
        if (canTake) {
            // The box's entry steps run from its focus-in event, which clears pending_.
            box->setFocus(Qt::OtherFocusReason);
        }
        if (!box->hasFocus()) {
            pending_ = nullptr;
            // The box the focus went to instead keeps it: it is entered now, and the refused
            // box's message is shown after that, so that it stays on the line.
            auto* reached = qobject_cast<QLineEdit*>(box->window()->focusWidget());
            const bool enterReached = reached != nullptr && passedThrough_.contains(reached);
            passedThrough_.clear();
            if (enterReached) {
                const auto entered = boxes_.constFind(reached);
                if (entered != boxes_.constEnd()) {
                    const Entry entry = *entered;
                    Reentry guard(inHandler_);
                    entry.rules->gotFocus(reached, entry.channel);
                }
            }
            const auto it = boxes_.constFind(box);
            if (it != boxes_.constEnd()) {
                it->rules->showPendingMessage(box, it->channel);
            }
            return;
        }
    }
    pending_ = nullptr;
    passedThrough_.clear();
}

QLineEdit* GridFocus::commitEdit() {
    QLineEdit* box = editing_;
    const auto it = boxes_.constFind(box);
    if (box == nullptr || it == boxes_.constEnd() || inHandler_) {
        return nullptr;
    }
    if (box == committedInPlace_ && box->text() == committedText_) {
        return box; // committed already, nothing typed since: its check and message stand
    }
    const Entry entry = *it;
    Reentry guard(inHandler_);
    leave(box, entry);
    if (pending_ == box) {
        pending_ = nullptr; // it never left
    }
    // Still the window's focus (also while another window is active or a menu is open): the
    // box is entered again, as if the focus had come back to it.
    if (box->window()->focusWidget() == box) {
        box->selectAll();
        entry.rules->gotFocus(box, entry.channel);
        committedInPlace_ = box;
        committedText_ = box->text();
    } else {
        editing_ = nullptr;
    }
    return box;
}

void GridFocus::focusIn(QLineEdit* box, const Entry& entry, Qt::FocusReason reason) {
    if (isSuspension(reason) && suspended_ == box) {
        suspended_ = nullptr;
        return;
    }
    suspended_ = nullptr;
    committedInPlace_ = nullptr;
    if (pending_ && pending_ != box) {
        passedThrough_.insert(box);
        return;
    }
    pending_ = nullptr;
    editing_ = box;
    Reentry guard(inHandler_);
    entry.rules->gotFocus(box, entry.channel);
}

void GridFocus::focusOut(QLineEdit* box, const Entry& entry, Qt::FocusReason reason) {
    if (isSuspension(reason)) {
        suspended_ = box;
        return;
    }
    if (passedThrough_.remove(box)) {
        return;
    }
    if (editing_ == box) {
        editing_ = nullptr;
    }
    committedInPlace_ = nullptr;
    Reentry guard(inHandler_);
    leave(box, entry);
}

void GridFocus::leave(QLineEdit* box, const Entry& entry) {
    entry.rules->lostFocus(box, entry.channel);
    if (committed_) {
        committed_(box);
    }
}

bool GridFocus::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::KeyPress &&
        type != QEvent::KeyRelease) {
        return false;
    }
    const auto it = boxes_.constFind(watched);
    if (it == boxes_.constEnd()) {
        return false;
    }
    const Entry entry = *it;
    auto* box = static_cast<QLineEdit*>(watched);
    switch (type) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (!inHandler_) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (type == QEvent::FocusIn) {
                focusIn(box, entry, reason);
            } else {
                focusOut(box, entry, reason);
            }
        }
        return false;
    case QEvent::KeyPress:
        return entry.rules->keyPress(box, entry.channel, static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        entry.rules->keyRelease(box, entry.channel);
        return false;
    default:
        return false;
    }
}

const QObject* GridFocus::editing() const {
    return editing_.data();
}
