#include "ui/base/ScreenFit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

#include <algorithm>

namespace {

// Until a window manager has framed the window its frame is unknown: room is left for a title
// bar (logical pixels), except on the platforms that draw no frame at all.
constexpr int kTitleBarReserve = 40;
// Room left around a control scrolled into view, for the focus ring drawn round it.
constexpr int kControlMargin = 6;

bool PlatformDrawsFrames() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Moving the content between the window and the scroll area takes the focus from it for a
// moment: the control that had it gets it back.
class FocusKeeper {
public:
    explicit FocusKeeper(const QWidget& window) : focus_(window.focusWidget()) {}
    ~FocusKeeper() {
        if (focus_ != nullptr && focus_->isVisible() && focus_->window()->isActiveWindow()) {
            focus_->setFocus(Qt::OtherFocusReason);
        }
    }
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    QPointer<QWidget> focus_;
};

} // namespace

ScreenFit::ScreenFit(QMainWindow& window, QWidget& content)
    : QObject(&window), window_(window), content_(content), full_(window.size()) {
    // A control reached by Tab, by an arrow key or by a click is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (scroll_ != nullptr && now != nullptr && content_.isAncestorOf(now)) {
            bringIntoView(*now);
        }
    });
}

QRect ScreenFit::placeOf(const QWidget& widget) const {
    return {widget.mapTo(&content_, QPoint(0, 0)), widget.size()};
}

void ScreenFit::showTogether(const QRect& control, const QWidget& companion) {
    const QRect both = control.united(placeOf(companion));
    // The control's width counts, the companion's may be cut at the sides.
    if (both.height() + 2 * kControlMargin <= scroll_->viewport()->height()) {
        show(QRect(control.left(), both.top(), control.width(), both.height()));
    }
}

void ScreenFit::bringIntoView(const QWidget& control) {
    if (scroll_ == nullptr) {
        return;
    }
    // The whole control, not only a text box's caret as QScrollArea::ensureWidgetVisible does.
    const QRect place = placeOf(control);
    show(place);
    for (const QWidget* companion : companions_) {
        if (companion != &control && companion->isVisible()) {
            showTogether(place, *companion);
        }
    }
}

void ScreenFit::setCompanions(const QList<QWidget*>& companions) {
    companions_ = companions;
    for (QWidget* companion : companions_) {
        companion->installEventFilter(this);
    }
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && scroll_ != nullptr) {
        // A new message is seen first; the focused control stays in view where both fit.
        const auto& companion = static_cast<const QWidget&>(*watched);
        show(placeOf(companion));
        const QWidget* focus = content_.window()->focusWidget();
        if (focus != nullptr && content_.isAncestorOf(focus)) {
            showTogether(placeOf(*focus), companion);
        }
    }
    return QObject::eventFilter(watched, event);
}

void ScreenFit::show(const QRect& place) {
    // One wider (higher) than the view shows its middle.
    const QSize view = scroll_->viewport()->size();
    const QPoint centre = place.center();
    scroll_->ensureVisible(centre.x(), centre.y(),
                           std::min(place.width() / 2 + kControlMargin, view.width() / 2),
                           std::min(place.height() / 2 + kControlMargin, view.height() / 2));
}

QSize ScreenFit::RoomOn(const QScreen& screen, const QWidget& window) {
    QMargins frame;
    if (const QWindow* handle = window.windowHandle()) {
        frame = handle->frameMargins();
    }
    if (frame.isNull() && PlatformDrawsFrames()) {
        frame = QMargins(0, kTitleBarReserve, 0, 0);
    }
    const QSize available = screen.availableGeometry().size();
    return available.shrunkBy(frame).expandedTo(QSize(1, 1));
}

void ScreenFit::fitToScreen() {
    if (!following_ && window_.windowHandle() != nullptr) {
        following_ = true;
        connect(window_.windowHandle(), &QWindow::screenChanged, this, [this] { fitToScreen(); });
    }
    if (const QScreen* screen = window_.screen()) {
        fitInto(RoomOn(*screen, window_));
    }
}

void ScreenFit::fitInto(QSize room) {
    if (scroll_ == nullptr) {
        full_ = window_.size();
    }
    // Only the pages' empty margin may fall off the screen: the controls stay on it.
    const QStyle* style = content_.style();
    const QSize slack(style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &content_),
                      style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, &content_));
    if (full_.width() <= room.width() + slack.width() &&
        full_.height() <= room.height() + slack.height()) {
        // A window that fits is left as it is.
        if (scroll_ != nullptr) {
            unwrap();
            window_.setFixedSize(full_);
        }
        return;
    }
    // A scroll bar needed one way takes room the other way too.
    const int bar = window_.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window_);
    bool across = full_.width() > room.width();
    bool down = full_.height() > room.height();
    across = across || (down && full_.width() + bar > room.width());
    down = down || (across && full_.height() + bar > room.height());
    const QSize wanted = full_ + QSize(down ? bar : 0, across ? bar : 0);
    wrap();
    window_.setFixedSize(wanted.boundedTo(room));
}

void ScreenFit::wrap() {
    if (scroll_ != nullptr) {
        return;
    }
    // The content keeps the size the full window gave it.
    window_.layout()->activate();
    const QSize size = content_.size();
    contentMinimum_ = content_.minimumSize();
    const FocusKeeper focus(window_);
    window_.takeCentralWidget();
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("ScreenFitArea"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The area takes no place in the tab order: Tab goes on from control to control.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    content_.setMinimumSize(size);
    scroll_->setWidget(&content_);
    content_.show();
    window_.setCentralWidget(scroll_);
}

void ScreenFit::unwrap() {
    if (scroll_ == nullptr) {
        return;
    }
    const FocusKeeper focus(window_);
    scroll_->takeWidget();
    content_.setMinimumSize(contentMinimum_);
    window_.setCentralWidget(&content_); // deletes the scroll area
    scroll_ = nullptr;
    content_.show();
}
