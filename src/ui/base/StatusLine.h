#pragma once
// The status line at the bottom of every tab: one message label over one help label per
// tab. A message shows for 15 ticks of Timer2 (300 ms, 4.5 s) after it was last placed, on
// the tab that was visible when it was placed, and then clears itself. A failure is told from a
// result or a wait by more than its colour: an icon beside its text, and the word "Error" for a
// screen reader. Every message is announced as it is placed (Announcer), whatever has the focus.

#include <QObject>
#include <QString>

#include <array>

class Announcer;
class ClickableLabel;
class QEvent;
class QLabel;
class QTabWidget;
class QTimer;

class StatusLine : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 300;
    static constexpr int kCountdownStart = 14;

    // What a message tells: a wait, a result, or anything that went wrong (refusals, port
    // failures, values out of range ...).
    enum class MessageKind { None, Progress, Success, Failure };
    static MessageKind KindOf(const QString& text);

    // `tabs` is SSTab1; the labels are ErrMsg1..3 and Info1..3, one pair per tab.
    StatusLine(QTabWidget* tabs, std::array<ClickableLabel*, 3> errMsg, std::array<QLabel*, 3> info,
               QObject* parent = nullptr);

    // Placing a message: the normal way for every caller, whatever tab is visible.
    void setErrMsg1(const QString& text);
    // Callers serving the fields of the "Advanced" tab may place a message there directly.
    void setErrMsg2(const QString& text);
    QString errMsg1() const;
    QString errMsg2() const;
    QString errMsg3() const;

    // Help line of a tab (0..2), and all three at once.
    void setInfo(int tab, const QString& text);
    // The tab shown, whose lines the user sees.
    int tabShown() const;
    void clearInfo();

    ClickableLabel* ErrMsg1() const { return errMsg_[0]; }
    ClickableLabel* ErrMsg2() const { return errMsg_[1]; }
    ClickableLabel* ErrMsg3() const { return errMsg_[2]; }
    QLabel* Info1() const { return info_[0]; }
    QLabel* Info2() const { return info_[1]; }
    QLabel* Info3() const { return info_[2]; }

    // The kind of the message a label shows (None while it is empty), and the icon beside it.
    static MessageKind kindShown(const QLabel* errMsg);
    static QLabel* iconOf(const QLabel* errMsg);

    // What the status line announces through, for the window's other parts too.
    Announcer& announcer() const { return *announcer_; }
    // What a screen reader is told of a message: a failure is called an error.
    static QString Spoken(const QString& text);

    QTimer* Timer2() const { return timer2_; }
    int StatusCountdown() const { return countdown_; }

    // A longer tick period after a message (the remote exchanges use 2000 ms).
    void setTickInterval(int ms);

    // One tick of Timer2 (public so tests can drive the timer without waiting).
    void tick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restartCountdown();
    // Sets the caption and marks the label with the kind of its message; true when the label
    // shows something new (to be announced once it is shown).
    bool setMessage(ClickableLabel* label, const QString& text);
    static void placeIcon(QLabel* label);
    // Sets the caption of a message label; a non-empty one shows it and restarts the
    // countdown. False for an empty caption.
    bool place(ClickableLabel* label, const QString& text, bool announce);
    void clickErrMsg(int index);

    QTabWidget* tabs_;
    std::array<ClickableLabel*, 3> errMsg_;
    std::array<QLabel*, 3> info_;
    QTimer* timer2_;
    Announcer* announcer_;
    int countdown_ = 0; // StatusCountdown
};
