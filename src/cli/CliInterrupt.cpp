/*
 * Carries SIGINT and SIGTERM into the event loop through a pipe shared by the whole process. The
 * handlers are installed only after the pipe and its notifier stand, and the previous ones return
 * before the pipe is closed, so that the handler finds it open.
 */
#include "cli/CliInterrupt.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Global because a signal handler is given no object; -1 means that no pipe is open.
int g_pipe[2] = {-1, -1};

extern "C" void OnInterrupt(int) {
    const char byte = 1;
    const ssize_t written = ::write(g_pipe[1], &byte, 1);
    (void)written; // a full pipe already holds an interrupt
}

} // namespace

CliInterrupt::CliInterrupt() {
    if (g_pipe[0] >= 0 || ::pipe(g_pipe) != 0) {
        return; // one at a time
    }
    for (const int fd : g_pipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Emptied completely, so that several signals waiting together emit once.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        emit interrupted();
    });
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
    armed_ = true;
}

CliInterrupt::~CliInterrupt() {
    if (!armed_) {
        return;
    }
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
    notifier_.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}
