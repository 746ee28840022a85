#include "ui/base/Announcer.h"

#include "ui/base/Accessibility.h"

#include <QLabel>
#include <QPaintEvent>
#include <QTimer>

namespace {

// Shown and hidden like any widget, but never seen: a single transparent pixel in the corner of
// its window, out of the mouse's way and out of every layout.
class SilentLabel : public QLabel {
public:
    explicit SilentLabel(QWidget* parent) : QLabel(parent) {
        setObjectName(QStringLiteral("announcer"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_NoChildEventsForParent);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 1, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

Announcer::Announcer(QWidget* window)
    : QObject(window), label_(new SilentLabel(window)), settle_(new QTimer(this)),
      shown_(new QTimer(this)) {
    MarkNotification(label_);
    label_->hide();
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, &Announcer::show);
    shown_->setSingleShot(true);
    shown_->setInterval(kShownMs);
    connect(shown_, &QTimer::timeout, label_, &QWidget::hide);
}

void Announcer::announce(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    last_ = text;
    settle_->start();
    emit announced(text);
}

void Announcer::show() {
    label_->setText(last_);
    // Every showing is a new notification.
    label_->hide();
    label_->show();
    shown_->start();
}
