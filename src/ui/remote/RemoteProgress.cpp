#include "ui/remote/RemoteProgress.h"

#include "ui/base/Accessibility.h"
#include "ui/base/WindowParts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <algorithm>

RemoteProgress::RemoteProgress(ProgressFrames& progress, QObject* parent)
    : QObject(parent), progress_(progress), refresh_(new QTimer(this)) {
    refresh_->setInterval(kRefreshMs);
    connect(refresh_, &QTimer::timeout, this, &RemoteProgress::refresh);
    const std::array<QFrame*, 2>& frames = progress_.frames();
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(frames[static_cast<std::size_t>(i)]);
        label->setObjectName(i == 0 ? QStringLiteral("RemoteProgress1")
                                    : QStringLiteral("RemoteProgress2"));
        MarkValueLabel(label, QStringLiteral("Remote wait"));
        label->setAlignment(Qt::AlignCenter);
        // Readable over the dark bar and the light frame alike.
        label->setStyleSheet(
            QStringLiteral("color: #ffffff; background-color: rgba(64, 64, 64, 160);"));
        // The caption covers the frame, so mouse events have to pass through it to what lies
        // below.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setGeometry(frames[static_cast<std::size_t>(i)]->contentsRect());
        label->hide();
        captions_[i] = label;
    }
}

QString RemoteProgress::caption(int attempt, int frames, int msLeft) {
    // Rounded up, so 0 appears only when the time is gone: 12000 ms gives 12, 12001 gives 13 and 1
    // gives 1. A negative rest counts as 0.
    const int seconds = (std::max(0, msLeft) + 999) / 1000;
    return QStringLiteral("%1 of %2 \u00B7 %3 s").arg(attempt).arg(frames).arg(seconds);
}

void RemoteProgress::waiting(int attempt, int frames, int waitMs) {
    attempt_ = attempt;
    frames_ = frames;
    // At least 1, because refresh() divides by it.
    waitMs_ = std::max(1, waitMs);
    skippedMs_ = 0;
    clock_.start();
    progress_.setShown(true);
    for (QLabel* label : captions_) {
        // Measured again for each wait, since the frame may have changed size since the caption
        // was made.
        label->setGeometry(label->parentWidget()->contentsRect());
        label->show();
        label->raise();
    }
    refresh_->start();
    // Draws at once instead of leaving the old picture up for the first 250 ms.
    refresh();
}

void RemoteProgress::stop() {
    refresh_->stop();
    attempt_ = 0;
    for (QLabel* label : captions_) {
        label->hide();
        label->clear();
    }
    for (QFrame* frame : progress_.frames()) {
        frame->setAccessibleDescription(QString());
    }
    progress_.reset();
    progress_.setShown(false);
}

bool RemoteProgress::active() const {
    return attempt_ > 0;
}

QString RemoteProgress::text() const {
    return captions_[0]->text();
}

int RemoteProgress::elapsedMs() const {
    // Capped at the wait, which keeps the time left from going negative and the bar step from
    // passing 7.
    return static_cast<int>(std::min<qint64>(clock_.elapsed() + skippedMs_, waitMs_));
}

void RemoteProgress::refresh() {
    if (!active()) {
        return;
    }
    const int elapsed = elapsedMs();
    const QString text = caption(attempt_, frames_, waitMs_ - elapsed);
    for (QLabel* label : captions_) {
        label->setText(text);
    }
    for (QFrame* frame : progress_.frames()) {
        frame->setAccessibleDescription(QStringLiteral("Waiting for the answer to frame ") + text);
    }
    // The bar: 0..7 of the local exchange's steps, in proportion to the wait that has passed.
    const int step = static_cast<int>(7LL * elapsed / waitMs_);
    // The division rounds down: 750 of 1500 ms gives step 3, and 7 comes only when the wait has
    // run out. During the first seventh the step is 0 and the bar is shown at rest.
    if (step <= 0) {
        progress_.reset();
    } else {
        progress_.setProgress(step);
    }
}
