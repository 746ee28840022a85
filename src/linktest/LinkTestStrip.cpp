/*
 * Draws the recent frames of a link test as a row of cells, green for echoed, red and crossed for
 * lost, outlined where no frame has been recorded yet. The same row is put into words by summary,
 * which a screen reader gets through an accessible interface registered with Qt. setFrames is the
 * one entry for new data: it stores the row, asks for a repaint and announces the new value.
 */
#include "linktest/LinkTestStrip.h"

#include "linktest/LinkTestFrames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>

namespace {

// Both in pixels.
constexpr int kCell = 12;
constexpr int kGap = 2;

// The strip's accessible interface: an indicator whose value is the summary.
class StripAccessible : public QAccessibleWidget {
public:
    explicit StripAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Indicator) {}
    QString text(QAccessible::Text t) const override {
        // Other texts, such as the accessible name, come from the base class.
        if (t == QAccessible::Value || t == QAccessible::Description) {
            return static_cast<const LinkTestStrip*>(widget())->summary();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* StripFactory(const QString& className, QObject* object) {
    // A null result for other objects lets Qt try its other factories. The name test is also what
    // makes the cast in StripAccessible::text valid.
    if (className == QLatin1String("LinkTestStrip") && object && object->isWidgetType()) {
        return new StripAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

LinkTestStrip::LinkTestStrip(QWidget* parent) : QWidget(parent) {
    // A static local runs its initialiser once per process, so further strips do not register the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(StripFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // Qt goes on painting the background first; the cells without a fill depend on that.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void LinkTestStrip::setFrames(const std::deque<bool>& frames) {
    // A full row of echoed frames that gains one more echoed frame looks the same, so it is
    // neither redrawn nor announced again.
    if (frames == frames_) {
        return;
    }
    frames_ = frames;
    update();
    // The text is not built when no assistive technology is listening.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, summary());
        QAccessible::updateAccessibility(&event);
    }
}

QString LinkTestStrip::summary() const {
    if (frames_.empty()) {
        return QStringLiteral("No frames yet");
    }
    // With 20 frames of which 17 are true: "17 of the last 20 frames echoed, 3 lost".
    const auto echoed = std::count(frames_.begin(), frames_.end(), true);
    const auto total = static_cast<long long>(frames_.size());
    return QStringLiteral("%1 of the last %2 frames echoed, %3 lost")
        .arg(echoed)
        .arg(total)
        .arg(total - echoed);
}

QSize LinkTestStrip::sizeHint() const {
    const int cells = static_cast<int>(qz4t::LinkTestStatistics::kRecentFrames);
    // Each cell brings its own gap and one more closes the row: 20 cells would take 20 * 14 + 2 =
    // 282 pixels by 16.
    return {cells * (kCell + kGap) + kGap, kCell + 2 * kGap};
}

void LinkTestStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    const int cells = static_cast<int>(qz4t::LinkTestStatistics::kRecentFrames);
    for (int i = 0; i < cells; ++i) {
        const QRect cell(kGap + i * (kCell + kGap), kGap, kCell, kCell);
        const std::size_t index = static_cast<std::size_t>(i);
        // The front of the deque is drawn at the left. Cells beyond its end keep just their
        // outline.
        if (index < frames_.size()) {
            painter.setBrush(frames_[index] ? QColor(0, 160, 0) : QColor(200, 0, 0));
        } else {
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawRect(cell);
        if (index < frames_.size() && !frames_[index]) {
            // Lost frames are crossed as well, for readers who cannot tell the colours apart.
            painter.setPen(Qt::white);
            painter.drawLine(cell.topLeft() + QPoint(2, 2), cell.bottomRight() - QPoint(2, 2));
            painter.drawLine(cell.topRight() + QPoint(-2, 2), cell.bottomLeft() + QPoint(2, -2));
            // Back to the outline colour, or the next cell would get a white border.
            painter.setPen(palette().color(QPalette::Mid));
        }
    }
}
