/*
 * Shows link test results in two widgets: a label that announces its value when it changes, and a
 * strip that paints recent frames as cells. Both setters drop unchanged input before touching
 * display or accessibility. The strip's stored frames feed the painting and the spoken summary
 * alike, so setFrames refreshes both.
 */
#include "ui/linktest/LinkTestStrip.h"

#include "core/linktest/LinkTestFrames.h"
#include "ui/base/Accessibility.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kCell = 12;
constexpr int kGap = 2;

} // namespace

LinkTestFigure::LinkTestFigure(const QString& accessibleName, QWidget* parent)
    : QLabel(parent), name_(accessibleName) {
    MarkValueLabel(this, accessibleName);
}

void LinkTestFigure::setFigure(const QString& text) {
    // The wizard sets its figures again after each judged frame; without this check unchanged ones
    // would be announced too.
    if (text == this->text()) {
        return;
    }
    setText(text);
    AnnounceValueLabel(this, text);
}

LinkTestStrip::LinkTestStrip(const QString& accessibleName, QWidget* parent) : QWidget(parent) {
    MarkSummaryIndicator(this, accessibleName);
    // A first setFrames with no frames returns early, so the empty summary has to be set here.
    SetAccessibleSummary(this, summary());
}

void LinkTestStrip::setFrames(const std::deque<bool>& frames) {
    if (frames == frames_) {
        return;
    }
    frames_ = frames;
    update();
    SetAccessibleSummary(this, summary());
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
    // Twenty cells, for example, would need 20 * 14 + 2 = 282 by 16 pixels.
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
            // bottomRight() is the last pixel inside: cell 0 spans 2 to 13, so this diagonal runs
            // from (4, 4) to (11, 11).
            painter.drawLine(cell.topLeft() + QPoint(2, 2), cell.bottomRight() - QPoint(2, 2));
            painter.drawLine(cell.topRight() + QPoint(-2, 2), cell.bottomLeft() + QPoint(2, -2));
            // Otherwise the next cell's outline would be white.
            painter.setPen(palette().color(QPalette::Mid));
        }
    }
}
