#include "ui/base/FontFit.h"

#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Room for a title bar's close button and margins, in pixels.
constexpr int kTitleBarButtons = 72;

// What a child needs: a text box only its height (its text scrolls), anything else its whole
// preferred size.
QSize Needed(const QWidget* child) {
    if (qobject_cast<const QLineEdit*>(child) != nullptr) {
        return {0, child->minimumSizeHint().height()};
    }
    return child->sizeHint();
}

} // namespace

double FontGrowth(const QWidget* dialog) {
    double factor = 1.0;
    // The title too, beside the title bar's buttons, as far as the desktop's font tells.
    if (dialog->width() > 0 && !dialog->windowTitle().isEmpty()) {
        const int title =
            dialog->fontMetrics().horizontalAdvance(dialog->windowTitle()) + kTitleBarButtons;
        factor = std::max(factor, static_cast<double>(title) / dialog->width());
    }
    for (const QWidget* child :
         dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || child->width() <= 0 || child->height() <= 0) {
            continue;
        }
        const QSize need = Needed(child);
        factor = std::max({factor, static_cast<double>(need.width()) / child->width(),
                           static_cast<double>(need.height()) / child->height()});
    }
    return factor;
}

void GrowWithFont(QWidget* dialog) {
    const double factor = FontGrowth(dialog);
    if (factor <= 1.0) {
        return;
    }
    const auto scaled = [factor](int value) { return static_cast<int>(std::ceil(value * factor)); };
    for (QWidget* child : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) {
            continue;
        }
        const QRect at = child->geometry();
        child->setGeometry(scaled(at.x()), scaled(at.y()), scaled(at.width()), scaled(at.height()));
    }
    dialog->setFixedSize(scaled(dialog->width()), scaled(dialog->height()));
}
