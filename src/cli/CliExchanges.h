#pragma once
// The exchanges as the command-line tool runs them. The local read and write: each answer is
// judged as soon as it is complete, but only after the line has stayed quiet for a few
// character times, so that a 59th character or a second acknowledgement character is still
// refused, as the window's fixed answer windows refuse them. The windows stay as time-outs.

#include "link/engine/LinkEngine.h"
#include "link/local/LocalLink.h"
#include "link/port/SerialPort.h"
#include "link/remote/RemoteExchange.h"

#include <QByteArray>

// The quiet time after a complete answer (LinkEngine::kQuietMs).
constexpr int kQuietMs = LinkEngine::kQuietMs;
// The pause between opening the port and the first frame of a local read or write: the port is
// set up when it is open, and the modem's receiver needs the line idle for a few character
// times before the first start bit (the window's 50 ms come from the old program's busy loop).
// It counts into the first answer window.
constexpr int kOpenSettleMs = 3;

template <class Base> class QuietExchange : public Base {
public:
    using Base::Base;

    void bytesArrived(LinkEngine& engine) override {
        try {
            arrived_ += engine.port().readAll();
            if (!waitingForQuiet_ && this->complete(arrived_)) {
                waitingForQuiet_ = true;
                engine.armTimer1(kQuietMs);
            }
        } catch (...) {
            engine.reportPortFailure(qz4t::LinkStep::AnswerTimer);
            this->endExchange(engine);
        }
    }

    // The end of the quiet time or of the answer window: whatever has arrived is the answer.
    void timerTick(LinkEngine& engine) override {
        try {
            const QByteArray answer = arrived_ + engine.port().readAll();
            arrived_.clear();
            waitingForQuiet_ = false;
            this->judge(engine, answer);
        } catch (...) {
            engine.reportPortFailure(qz4t::LinkStep::AnswerTimer);
            this->endExchange(engine);
        }
    }

private:
    QByteArray arrived_;
    bool waitingForQuiet_ = false;
};

using QuietRead = QuietExchange<LocalRead>;
using QuietWrite = QuietExchange<LocalWrite>;

// The remote read and write as the command-line tool runs them: the answer (225 bytes to a
// read, 7 to a write) is judged once it has come in whole and the line has then stayed quiet,
// with the same checks; the answer wait of the frame stays as its time-out, and a bad or
// missing answer is followed by the next frame as in the window.
class QuietRemote : public RemoteExchange {
public:
    using RemoteExchange::RemoteExchange;

    void bytesArrived(LinkEngine& engine) override {
        try {
            gather(engine);
            if (!waitingForQuiet_ && gathered() >= answerLength()) {
                waitingForQuiet_ = true;
                engine.armTimer1(kQuietMs);
            }
        } catch (...) {
            fail(engine);
        }
    }

    // The end of the quiet time or of the answer wait: what has come in is the answer.
    void timerTick(LinkEngine& engine) override {
        waitingForQuiet_ = false;
        RemoteExchange::timerTick(engine);
    }

private:
    bool waitingForQuiet_ = false;
};
