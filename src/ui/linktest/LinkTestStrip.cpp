#include "ui/linktest/LinkTestStrip.h"

#include "core/linktest/LinkTestFrames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kCell = 12;
constexpr int kGap = 2;

// The strip's accessible interface: an indicator whose value is the summary.
class StripAccessible : public QAccessibleWidget {
public:
    explicit StripAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Indicator) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value || t == QAccessible::Description) {
            return static_cast<const LinkTestStrip*>(widget())->summary();
        }
        return QAccessibleWidget::text(t);
    }
};

// A figure: static text named by its accessible name, its caption as the value.
class FigureAccessible : public QAccessibleWidget {
public:
    explicit FigureAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return static_cast<const QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* DisplayFactory(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    if (className == QLatin1String("LinkTestStrip")) {
        return new StripAccessible(static_cast<QWidget*>(object));
    }
    if (className == QLatin1String("LinkTestFigure")) {
        return new FigureAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

void InstallDisplayFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(DisplayFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void AnnounceValue(QObject* object, const QString& value) {
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(object, value);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace

void LinkTestFigure::setFigure(const QString& text) {
    InstallDisplayFactory();
    if (text == this->text()) {
        return;
    }
    setText(text);
    AnnounceValue(this, text);
}

LinkTestStrip::LinkTestStrip(QWidget* parent) : QWidget(parent) {
    InstallDisplayFactory();
}

void LinkTestStrip::setFrames(const std::deque<bool>& frames) {
    if (frames == frames_) {
        return;
    }
    frames_ = frames;
    update();
    AnnounceValue(this, summary());
}

QString LinkTestStrip::summary() const {
    if (frames_.empty()) {
        return QStringLiteral("No frames yet");
    }
    const auto echoed = std::count(frames_.begin(), frames_.end(), true);
    const auto total = static_cast<long long>(frames_.size());
    return QStringLiteral("%1 of the last %2 frames echoed, %3 lost")
        .arg(echoed)
        .arg(total)
        .arg(total - echoed);
}

QSize LinkTestStrip::sizeHint() const {
    const int cells = static_cast<int>(qz4t::LinkTestStatistics::kRecentFrames);
    return {cells * (kCell + kGap) + kGap, kCell + 2 * kGap};
}

void LinkTestStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    const int cells = static_cast<int>(qz4t::LinkTestStatistics::kRecentFrames);
    for (int i = 0; i < cells; ++i) {
        const QRect cell(kGap + i * (kCell + kGap), kGap, kCell, kCell);
        const std::size_t index = static_cast<std::size_t>(i);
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
            painter.setPen(palette().color(QPalette::Mid));
        }
    }
}
