/*
 * Runs one exchange at a time over the serial port and reports its course through signals. run()
 * takes the exchange over, opens the port and lets it settle if asked, then starts it; from there
 * the answer timer and the port's arrivals are passed to it. finish() stops the timers, releases
 * the engine and announces the result. A finished exchange is kept in retired_ until no engine
 * call is left on the stack, since it may have ended itself from one of its own functions.
 */
#include "link/engine/LinkEngine.h"

#include "link/port/SerialPort.h"
#include "link/port/TextBytes.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace qz4t;

int CurrentFailureNumber() {
    try {
        throw;
    } catch (const SerialFailure& failure) {
        return failure.number();
    } catch (...) {
        return kInternalFailure;
    }
}

// Counts the calls into an exchange on the stack: a finished exchange is destroyed only when
// none of its own functions is still running.
class LinkEngine::Call {
public:
    explicit Call(LinkEngine& engine) : engine_(engine) { ++engine_.depth_; }
    // When timerTick() calls finish(), the depth is 1 and the exchange only moves to retired_. It
    // is destroyed here, once tick() unwinds and the depth drops to 0.
    ~Call() {
        if (--engine_.depth_ == 0) {
            engine_.retired_.clear();
        }
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    LinkEngine& engine_;
};

LinkEngine::LinkEngine(std::unique_ptr<SerialPort> port, QObject* parent)
    : QObject(parent), port_(std::move(port)), timer1_(new QTimer(this)),
      settleTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("LinkEngine"));
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setSingleShot(true);
    // The answer window is judged at its end: it must never close early.
    timer1_->setTimerType(Qt::PreciseTimer);
    connect(timer1_, &QTimer::timeout, this, &LinkEngine::tick);
    settleTimer_->setObjectName(QStringLiteral("SettleTimer"));
    settleTimer_->setSingleShot(true);
    settleTimer_->setInterval(kSettleMs);
    connect(settleTimer_, &QTimer::timeout, this, &LinkEngine::afterSettle);
    port_->setArrivalHandler([this] { onArrival(); });
}

// The handler captured this engine, so it is taken off before the members go.
LinkEngine::~LinkEngine() {
    port_->setArrivalHandler({});
}

void LinkEngine::setTimerScale(double scale) {
    // A zero or negative scale counts as 1.
    scale_ = scale > 0 ? scale : 1.0;
    settleTimer_->setInterval(static_cast<int>(std::lround(kSettleMs * scale_)));
}

// False means the exchange was not accepted: one is already running, or none was given. A failure
// to open or start still returns true and is told through the signals.
bool LinkEngine::run(std::unique_ptr<LinkExchange> exchange, const PortUse& use) {
    if (exchange_ || !exchange) {
        return false;
    }
    Call call(*this);
    exchange_ = std::move(exchange);
    try {
        exchange_->begin(*this);
        emit idleChanged(false);
        emit started();
        if (use.open && !port_->isOpen()) {
            OpenLinkPort(use.portNumber);
            if (use.settle) {
                settling_ = true;
                if (use.settleMs != kSettleMs) {
                    settleTimer_->setInterval(static_cast<int>(std::lround(use.settleMs * scale_)));
                }
                // With early completion on, the pause counts towards the first answer window;
                // armTimer1() uses up this credit.
                settleCreditMs_ = earlyCompletion_ ? use.settleMs : 0;
                settleTimer_->start();
                return true;
            }
        }
    } catch (...) {
        abandonStart();
        return true;
    }
    try {
        exchange_->start(*this);
    } catch (...) {
        abandonStart();
    }
    return true;
}

void LinkEngine::afterSettle() {
    if (!exchange_ || !settling_) {
        return;
    }
    // Cleared before the start, because tick() and onArrival() ignore everything while the port
    // settles.
    settling_ = false;
    Call call(*this);
    try {
        exchange_->start(*this);
    } catch (...) {
        abandonStart();
    }
}

void LinkEngine::abandonStart() {
    // Both answers are fetched before finish() takes the exchange away. Like reportPortFailure(),
    // this needs a current exception.
    const LinkStep step = exchange_->startFailureStep();
    const LinkFocus focus = exchange_->focusAfterStartFailure();
    reportPortFailure(step);
    finish(focus);
}

void LinkEngine::OpenLinkPort(int portNumber) {
    if (port_->isOpen()) {
        return;
    }
    port_->setPortNumber(portNumber);
    port_->setSettings(QString::fromLatin1(kLineSettings));
    port_->open();
}

void LinkEngine::cancel() {
    if (!exchange_) {
        return;
    }
    Call call(*this);
    try {
        exchange_->cancelled(*this);
    } catch (...) {
        // Cancelling goes on whatever the exchange thought of it.
    }
    finish();
}

void LinkEngine::closePort() {
    try {
        if (port_->isOpen()) {
            port_->close();
        }
    } catch (...) {
        // A port that cannot even be closed is left as it is; the next open reports it.
    }
}

void LinkEngine::shutdown() {
    cancel();
    closePort();
}

// ---- Exchanges -------------------------------------------------------------------------

void LinkEngine::sendFrame(const QByteArray& frame, int windowMs) {
    port_->readAll(); // stale input is discarded
    port_->write(frame);
    armTimer1(windowMs);
}

// With a credit of 50 ms, a window of 150 ms and a scale of 0.5, the timer runs (150 - 50) * 0.5 =
// 50 ms. A window shorter than the credit becomes 0, never negative, and later windows have their
// full length.
void LinkEngine::armTimer1(int windowMs) {
    // The first window after a settling pause that counts into it is that much shorter.
    const int credit = std::min(settleCreditMs_, windowMs);
    settleCreditMs_ = 0;
    timer1_->start(static_cast<int>(std::lround((windowMs - credit) * scale_)));
}

void LinkEngine::stopTimer1() {
    timer1_->stop();
}

void LinkEngine::reportPortFailure(LinkStep step) {
    const int number = CurrentFailureNumber();
    const QString text = Text(PortFailureMessage(step, number));
    emit message(text);
    emit portFailure(text, number);
}

void LinkEngine::reportRefusal(const QString& text, LinkFailure failure) {
    emit message(text);
    emit beepWanted();
    emit refused(text, failure);
}

void LinkEngine::finish(LinkFocus focus) {
    timer1_->stop();
    settleTimer_->stop();
    // Undoes a pause length that run() may have set for this exchange alone.
    settleTimer_->setInterval(static_cast<int>(std::lround(kSettleMs * scale_)));
    settling_ = false;
    settleCreditMs_ = 0;
    // The transfer is copied and exchange_ emptied before any signal goes out, so a slot reacting
    // to idleChanged(true) can already start the next exchange.
    std::optional<LinkTransfer> transfer;
    if (exchange_) {
        if (const LinkTransfer* moved = exchange_->transfer()) {
            transfer = *moved;
        }
        retired_.push_back(std::move(exchange_));
    }
    if (transfer) {
        emit transferEnded(*transfer);
    }
    emit idleChanged(true);
    if (focus != LinkFocus::None) {
        emit focusWanted(focus);
    }
    if (depth_ == 0) {
        // Ended from outside the engine's own calls (a timer of the exchange's own, say):
        // the exchange's function that called finish() may still be running.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because another engine call may be on the stack when this runs;
                // that call's end then clears the list.
                if (depth_ == 0) {
                    retired_.clear();
                }
            },
            Qt::QueuedConnection);
    }
}

// ---- Timer1 and the port's arrivals ----------------------------------------------------

void LinkEngine::tick() {
    timer1_->stop();
    if (!exchange_ || settling_) {
        return;
    }
    Call call(*this);
    try {
        exchange_->timerTick(*this);
    } catch (...) {
        // An exchange that had already finished before it threw is not reported or finished a
        // second time.
        if (exchange_) {
            reportPortFailure(LinkStep::AnswerTimer);
            finish();
        }
    }
}

void LinkEngine::onArrival() {
    // The flag blocks nested calls, should handling the bytes make the port announce more. Bytes
    // arriving while the port settles are not passed on.
    if (inArrival_ || !exchange_ || settling_) {
        return;
    }
    inArrival_ = true;
    Call call(*this);
    try {
        exchange_->bytesArrived(*this);
    } catch (...) {
        if (exchange_) {
            reportPortFailure(LinkStep::AnswerTimer);
            finish();
        }
    }
    // Reached after a caught failure too, so later arrivals are not blocked.
    inArrival_ = false;
}
