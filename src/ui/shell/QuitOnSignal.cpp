/*
 * Turns a termination signal into an ordinary quit of the event loop: the handler writes one byte
 * to a non-blocking pipe, and a notifier on the read end calls quit.
 */
#include "ui/shell/QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int gWake[2] = {-1, -1};

extern "C" void OnTerminationSignal(int) {
    const char byte = 1;
    // Nothing to be done when the pipe is full: a quit is on its way already.
    [[maybe_unused]] const ssize_t wrote = write(gWake[1], &byte, 1);
}

} // namespace

void QuitOnTerminationSignals() {
    if (gWake[0] >= 0 || pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier =
        new QSocketNotifier(gWake[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        // The read end does not block, so the loop stops once the pipe is empty; a byte left
        // behind would fire the notifier again.
        while (read(gWake[0], bytes, sizeof(bytes)) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}
