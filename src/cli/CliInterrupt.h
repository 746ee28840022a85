#pragma once
// Ctrl+C (SIGINT) and SIGTERM turned into a signal of the event loop while an object of this
// class lives: the handler only writes one byte to a pipe; the loop reads it and emits
// interrupted(), so that a run can end between frames. The previous handlers come back when it
// is destroyed.

#include <QObject>

#include <csignal>
#include <memory>

class QSocketNotifier;

class CliInterrupt : public QObject {
    Q_OBJECT
public:
    CliInterrupt();
    ~CliInterrupt() override;
    bool armed() const { return armed_; }

signals:
    void interrupted();

private:
    std::unique_ptr<QSocketNotifier> notifier_;
    bool armed_ = false;
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};
