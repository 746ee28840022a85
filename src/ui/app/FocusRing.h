#pragma once
// A clearly visible focus ring: a two-pixel frame in the palette's highlight colour around the
// control that has the keyboard focus, in every window of the utility, whatever the desktop's
// style draws itself. Its colour keeps at least Theme::kGraphicContrast against the window, in
// a light theme and a dark one.

#include <QPointer>
#include <QWidget>

class FocusRing : public QWidget {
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

    // Made and moved by the application's ring only.
    FocusRing() = default;
    void surround(QWidget* target);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> target_;
};
