#pragma once
// Keeps a fixed-size main window on the screen it opens on. A window larger than the room its
// screen leaves (a high scale factor, a small screen) shows its central widget in a scroll area
// instead, at the window's full size, so that every control stays reachable: by the scroll bars,
// and by the keyboard, since the area scrolls to whatever control takes the focus. A window that
// fits keeps its own geometry untouched.

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

class QMainWindow;
class QScreen;
class QScrollArea;
class QWidget;

class ScreenFit : public QObject {
    Q_OBJECT
public:
    // `window` has its full size fixed and `content` as its central widget.
    ScreenFit(QMainWindow& window, QWidget& content);

    // Fits the window into `room`, the size its client area may take (frame excluded).
    void fitInto(QSize room);
    // Fits it into the room of the screen it is on, and again whenever it moves to another.
    void fitToScreen();
    // The room a window leaves on `screen`: its available area less the window's frame.
    static QSize RoomOn(const QScreen& screen, const QWidget& window);

    // Scrolls `control`, inside the window's content, wholly into view (as much of it as fits);
    // a companion shown on the same page (the status line under the grid) is brought into view
    // with it when both fit the view together. A companion that appears (a new message) is
    // brought into view, with the focused control where both fit.
    void bringIntoView(const QWidget& control);
    void setCompanions(const QList<QWidget*>& companions);

    // The scroll area while the window does not fit, nullptr otherwise.
    QScrollArea* scrollArea() const { return scroll_; }
    // The window's size when it fits.
    QSize fullSize() const { return full_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wrap();
    void unwrap();
    QRect placeOf(const QWidget& widget) const; // in the content's coordinates
    void show(const QRect& place);
    void showTogether(const QRect& control, const QWidget& companion);

    QMainWindow& window_;
    QWidget& content_;
    QScrollArea* scroll_ = nullptr;
    QSize full_;
    QSize contentMinimum_;
    QList<QWidget*> companions_;
    bool following_ = false;
};
