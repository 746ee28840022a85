#pragma once
// Waiting on the event loop without sleeping, for tests whose peer (the modem simulator) runs
// on the same thread.
//
// QTest::qWaitFor sleeps 10 ms between two passes of the event loop, so every hop between the
// utility's port and a simulator of the same thread can wait that long: a request and its
// answer lose up to 20 ms of an answer window before the engine even sees them. RunUntil
// instead blocks in the event loop until something happens and looks at `done` after every
// pass, so each hop takes only the time it needs.

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <functional>

inline bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) {
        return true;
    }
    // Wakes the last wait at the deadline, whatever else the loop has to do; once it has
    // fired, the time is up.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(timeoutMs);
    while (wake.isActive()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done()) {
            return true;
        }
    }
    return done();
}
