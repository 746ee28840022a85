#pragma once
// What a screen reader is to speak at once, whatever has the focus: a result or a failure on
// the status line, a value a key has changed, a figure of a test that runs. Screen readers
// speak an object with the notification role when it is shown, and ignore an object whose role
// changes after they first met it; so the announcer is one object whose role is fixed when it is
// made, shown again for every announcement. It takes no room and draws nothing: what it says is
// on the screen already.
//
// One announcer per window that announces (the main window's is its status line's); any part
// given it may announce through it.

#include <QObject>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

class Announcer : public QObject {
    Q_OBJECT
public:
    // A screen reader swamped by the events of a change to many controls at once (a read
    // filling the grid) drops what comes with them: the announcement is shown once the window
    // has been quiet this long. One asked for before then replaces it: the newest is what
    // counts (the last frequency stepped to, the result after the wait).
    static constexpr int kSettleMs = 400;
    // Then it is taken down again, as a status message is, so that a review of the window does
    // not find it beside what it repeats.
    static constexpr int kShownMs = 5000;

    explicit Announcer(QWidget* window);

    // Speaks `text` (nothing for an empty one). The same text announced again is spoken again.
    void announce(const QString& text);

    // The text last asked for, and the object a screen reader is shown (tests).
    QString lastAnnounced() const { return last_; }
    QLabel* object() const { return label_; }

signals:
    // As each announcement is asked for (tests, and a log of what was said).
    void announced(const QString& text);

private:
    void show();

    QLabel* label_;
    QTimer* settle_;
    QTimer* shown_;
    QString last_;
};
