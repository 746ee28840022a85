#pragma once
// A clearly visible focus ring: a two-pixel frame in the palette's highlight colour around the
// control that has the keyboard focus, in every window of the utility, whatever the desktop's
// style draws itself. Its colour keeps at least Theme::kGraphicContrast against the window, in
// a light theme and a dark one.
//
// The ring is an overlay of the focused control's top-level window: it never stands among the
// control's siblings, so no layout or splitter of the window takes it in as one of its panes. It
// is a focus frame to Qt, which leaves it out of what a screen reader finds in the window.

#include <QFocusFrame>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

class FocusRing : public QFocusFrame {
    Q_OBJECT
public:
    // The ring of the application (made on the first call); it follows the focus from then on.
    static void install();
    // The ring's widget while it surrounds a control, nullptr otherwise (tests).
    static FocusRing* current();

    static constexpr int kWidth = 2;
    static constexpr int kMargin = 3;

    // The control it surrounds.
    QWidget* target() const { return target_; }
    // The colour it is drawn in.
    static QColor colour(const QPalette& palette);
    // Where the ring stands around `target`, in the coordinates of its top-level window.
    static QRect placeAround(const QWidget* target);

    // Made and moved by the application's ring only.
    FocusRing() = default;
    void surround(QWidget* target);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void watchAncestors();

    QPointer<QWidget> target_;
    // The target and the widgets between it and its window: moving or hiding any of them moves
    // or hides the control on the screen.
    std::vector<QPointer<QWidget>> watched_;
};
