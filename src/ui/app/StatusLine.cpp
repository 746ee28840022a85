/*
 * Shows error messages on three labels and information text on three others, and takes the error
 * messages down again after a countdown. One timer and one counter serve all three error labels:
 * placing a non-empty message restarts both, and when the count runs out the three labels are
 * cleared together. A click dismisses either of the first two messages at once.
 */
#include "ui/app/StatusLine.h"

#include "ui/app/ClickableLabel.h"

#include <QTabWidget>
#include <QTimer>

StatusLine::StatusLine(QTabWidget* tabs, std::array<ClickableLabel*, 3> errMsg,
                       std::array<QLabel*, 3> info, QObject* parent)
    : QObject(parent), tabs_(tabs), errMsg_(errMsg), info_(info), timer2_(new QTimer(this)) {
    timer2_->setObjectName(QStringLiteral("Timer2"));
    connect(timer2_, &QTimer::timeout, this, &StatusLine::tick);
    for (int i = 0; i < 3; ++i) {
        errMsg_[i]->clear();
        errMsg_[i]->hide();
        connect(errMsg_[i], &ClickableLabel::clicked, this, [this, i] { clickErrMsg(i); });
    }
}

void StatusLine::restartCountdown() {
    timer2_->start(kTickMs);
    countdown_ = kCountdownStart;
}

bool StatusLine::place(ClickableLabel* label, const QString& text) {
    label->setText(text);
    if (text.isEmpty()) {
        // An empty message label is hidden, so that it does not cover the help line; the
        // timer goes on as it was.
        label->hide();
        return false;
    }
    label->show();
    restartCountdown();
    return true;
}

// The message is repeated on the second label while tab 1 is in front, and on the third while tab
// 2 is. An empty text returns first, so it clears the first label only and leaves any copies
// standing.
void StatusLine::setErrMsg1(const QString& text) {
    if (!place(errMsg_[0], text)) {
        return;
    }
    const int tab = tabs_->currentIndex();
    if (tab == 1) {
        setErrMsg2(text);
    } else if (tab == 2) {
        errMsg_[2]->show();
        errMsg_[2]->setText(text);
    }
}

void StatusLine::setErrMsg2(const QString& text) {
    place(errMsg_[1], text);
}

QString StatusLine::errMsg1() const {
    return errMsg_[0]->text();
}
QString StatusLine::errMsg2() const {
    return errMsg_[1]->text();
}
QString StatusLine::errMsg3() const {
    return errMsg_[2]->text();
}

void StatusLine::setInfo(int tab, const QString& text) {
    if (tab >= 0 && tab < 3) {
        info_[static_cast<std::size_t>(tab)]->setText(text);
    }
}

void StatusLine::clearInfo() {
    for (QLabel* label : info_) {
        label->clear();
    }
}

void StatusLine::setTickInterval(int ms) {
    timer2_->setInterval(ms);
}

// The labels are cleared on the tick after the counter has reached 0: a start of 2 would mean two
// ticks that only count, and the third clears.
void StatusLine::tick() {
    if (countdown_ >= 1) {
        --countdown_;
        return;
    }
    timer2_->stop();
    for (ClickableLabel* label : errMsg_) {
        label->clear();
        label->hide();
    }
}

void StatusLine::clickErrMsg(int index) {
    ClickableLabel* label = errMsg_[static_cast<std::size_t>(index)];
    if (index < 2) {
        label->clear();
        label->hide();
        return;
    }
    // The link-test tab's message stays up for another full period when clicked.
    if (!label->text().isEmpty()) {
        label->show();
        restartCountdown();
    }
}

int StatusLine::tabShown() const {
    return tabs_->currentIndex();
}
