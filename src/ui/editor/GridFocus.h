#pragma once
// The focus events of the grid's text boxes. A box that is left runs its check; a box whose
// value is refused takes the focus back once the focus change in progress has ended (a
// queued call), and the boxes the focus merely passed through meanwhile run neither their
// entry nor their leave steps, so two refused boxes never pull the focus back and forth.
// When the refused box cannot take the focus back (its tab was left, another window is
// active), the box that has the focus is entered after all and the refused box's message is
// shown on the line of the tab in view. Losing the focus to a pop-up menu, the menu bar or
// another window is no leave. A return asked for while the program fills the grid (a clamped
// frequency) gives way to a focus the program sets elsewhere before it runs.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class QKeyEvent;
class QLineEdit;

// What one kind of grid box does; the channel is the box's index in its column.
class BoxRules {
public:
    virtual ~BoxRules() = default;
    virtual void gotFocus(QLineEdit* box, int channel) = 0;
    virtual void lostFocus(QLineEdit* box, int channel) = 0;
    // A key pressed in the box (after the window's own key handling); true swallows it.
    virtual bool keyPress(QLineEdit* box, int channel, QKeyEvent* event) = 0;
    virtual void keyRelease(QLineEdit* box, int channel) = 0;
    // The box could not take the focus back (hidden, another window active): show its
    // pending message all the same.
    virtual void showPendingMessage(QLineEdit* box, int channel) = 0;
};

class GridFocus : public QObject {
    Q_OBJECT
public:
    explicit GridFocus(QObject* parent = nullptr);

    void attach(QLineEdit* box, int channel, BoxRules* rules);

    // The box is to have the focus back as soon as the current event has been handled.
    void returnFocus(QLineEdit* box);
    bool returnPending() const { return !pending_.isNull(); }

    // Commits the edit in progress: the box being edited (entered and not left; a menu or
    // another window taking the focus for a while is no leave) runs its leave check in place,
    // as if the focus had left it and come back, and is entered again afterwards (selected,
    // its message shown) while it is still the window's focus. Every command that uses the
    // table runs this first. The box committed; nullptr when no box was being edited.
    QLineEdit* commitEdit();
    // The box entered and not left; nullptr when none.
    const QObject* editing() const;

    // Who takes a box's value into the table once its leave check has run (on leaving it, or
    // committed in place).
    void setCommitted(std::function<void(const QLineEdit*)> committed) {
        committed_ = std::move(committed);
    }

    // CheckForMouse: selects the whole text when nothing of it is selected.
    static void CheckForMouse(QLineEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        int channel;
        BoxRules* rules;
    };
    void focusIn(QLineEdit* box, const Entry& entry, Qt::FocusReason reason);
    void focusOut(QLineEdit* box, const Entry& entry, Qt::FocusReason reason);
    void executeReturn();
    void leave(QLineEdit* box, const Entry& entry);

    QHash<const QObject*, Entry> boxes_;
    QPointer<QLineEdit> pending_;          // the box that is to get the focus back
    QSet<const QObject*> passedThrough_;   // boxes entered while a return was pending
    QPointer<QLineEdit> suspended_;        // focus lent to a pop-up or another window
    QPointer<QLineEdit> editing_;          // the box entered and not left
    QPointer<QLineEdit> committedInPlace_; // the box being edited, committed in place with
    QString committedText_;                // this text
    bool fillReturn_ = false;              // the pending return was asked for outside a handler
    QPointer<QWidget> focusAtRequest_;     // the window's focus when it was asked for
    bool scheduled_ = false;
    bool inHandler_ = false;
    std::function<void(const QLineEdit*)> committed_;
};
