#include "ui/base/FocusRing.h"

#include "ui/base/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QRegion>

namespace {

// Follows the application's focus; the ring itself lives in the window of the focused control
// and is made again when that window takes it down with it.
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

// `widget`'s rectangle in the coordinates of `window`, one of its ancestors.
QRect RectIn(const QWidget* widget, const QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

} // namespace

// A control inside a window gets the ring; a window itself does not.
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

QRect FocusRing::placeAround(const QWidget* target) {
    return RectIn(target, target->window()).adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

void FocusRing::surround(QWidget* target) {
    target_ = target;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Its parent is never told of it: a splitter or the like does not take it in.
    setAttribute(Qt::WA_NoChildEventsForParent);
    setFocusPolicy(Qt::NoFocus);
    QWidget* window = target->window();
    if (parentWidget() != window) {
        setParent(window);
    }
    watchAncestors();
    place();
}

void FocusRing::watchAncestors() {
    for (const QPointer<QWidget>& widget : watched_) {
        if (widget) {
            widget->removeEventFilter(this);
        }
    }
    watched_.clear();
    for (QWidget* widget = target_; widget != nullptr; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        watched_.emplace_back(widget);
        if (widget->isWindow()) {
            break;
        }
    }
}

void FocusRing::place() {
    if (!target_ || !target_->isVisible() || target_->window() != parentWidget()) {
        hide();
        return;
    }
    const QWidget* window = parentWidget();
    // Only the part of the ring that the control's ancestors show: a control scrolled half out
    // of view has its ring cut where the control is.
    QRect shown = window->rect();
    for (const QWidget* widget = target_->parentWidget(); widget != nullptr && widget != window;
         widget = widget->parentWidget()) {
        shown &= RectIn(widget, window);
    }
    const QRect ring = placeAround(target_);
    if (!shown.intersects(ring)) {
        hide();
        return;
    }
    setGeometry(ring);
    if (shown.contains(ring)) {
        clearMask();
    } else {
        setMask(QRegion(shown.translated(-ring.topLeft())));
    }
    show();
    raise();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (target_) {
            place();
        }
        break;
    case QEvent::ParentChange:
        if (target_) {
            surround(target_);
        }
        break;
    default:
        break;
    }
    return QFocusFrame::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour(QApplication::palette()));
    pen.setWidth(kWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal half = kWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 3, 3);
}
