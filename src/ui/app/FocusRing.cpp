/*
 * Moves one frame widget to whichever control has the focus. A focusChanged signal reaches
 * RingKeeper::follow, which either hides the ring or hands the control to surround; that makes the
 * ring a sibling of the control and watches it through an event filter, so that place keeps the
 * two aligned. The application object has to exist before install is called.
 */
#include "ui/app/FocusRing.h"

#include "ui/app/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace {

// Follows the application's focus; the ring itself lives inside the window of the focused
// control and is made again when that window takes it down with it.
class RingKeeper : public QObject {
public:
    explicit RingKeeper(QObject* parent) : QObject(parent) {
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { follow(now); });
    }

    void follow(QWidget* now);
    QPointer<FocusRing> ring;
};

RingKeeper* keeper = nullptr;

} // namespace

// A control inside a window gets the ring beside it, in its parent; a window itself does not.
void RingKeeper::follow(QWidget* now) {
    if (now == nullptr || now->isWindow() || now->parentWidget() == nullptr ||
        qobject_cast<FocusRing*>(now) != nullptr) {
        if (ring) {
            ring->hide();
        }
        return;
    }
    if (!ring) {
        ring = new FocusRing;
    }
    ring->surround(now);
}

void FocusRing::install() {
    if (keeper == nullptr) {
        keeper = new RingKeeper(qApp);
    }
}

FocusRing* FocusRing::current() {
    if (keeper == nullptr || !keeper->ring || keeper->ring->isHidden()) {
        return nullptr;
    }
    return keeper->ring;
}

QColor FocusRing::colour(const QPalette& palette) {
    return Theme::Legible(palette.color(QPalette::Highlight), palette.color(QPalette::Window),
                          Theme::kGraphicContrast);
}

void FocusRing::surround(QWidget* target) {
    // Only the current target keeps the filter; installing it again on the same control adds no
    // second one.
    if (target_ && target_ != target) {
        target_->removeEventFilter(this);
    }
    target_ = target;
    target->installEventFilter(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Focus ring"));
    // setParent hides the widget it moves, so place has to come afterwards to show the ring again.
    if (parentWidget() != target->parentWidget()) {
        setParent(target->parentWidget());
    }
    place();
}

void FocusRing::place() {
    if (!target_ || !target_->isVisible()) {
        hide();
        return;
    }
    // Ring and target share a parent, so the target's geometry serves unconverted: a control of
    // 100 by 30 at (10, 10) gets a ring of 106 by 36 at (7, 7).
    setGeometry(target_->geometry().adjusted(-kMargin, -kMargin, kMargin, kMargin));
    show();
    raise();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        case QEvent::ParentChange:
            surround(target_);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour(QApplication::palette()));
    pen.setWidth(kWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path: without this inset of 1 pixel, half of the 2-pixel stroke
    // would fall outside the widget and be clipped.
    const qreal half = kWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 3, 3);
}
