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
class QWidget;

class Announcer : public QObject {
    Q_OBJECT
public:
    explicit Announcer(QWidget* window);

    // Speaks `text` (nothing for an empty one). The same text announced again is spoken again.
    void announce(const QString& text);

    // The text last announced, and the object a screen reader is shown (tests).
    QString lastAnnounced() const { return last_; }
    QLabel* object() const { return label_; }

signals:
    // After each announcement (tests, and a log of what was said).
    void announced(const QString& text);

private:
    QLabel* label_;
    QString last_;
};
