#pragma once
// The remote branch of the window's Read and Write commands: in remote mode they show the
// address dialog Form5 and, once it is confirmed, run RemoteRead or RemoteWrite on the link
// engine. While the exchange waits, Timer2 ticks every 2000 ms, the progress frames show the
// frame awaited and the time left, and Escape cancels it (as the window's close does). The
// remote address state lives here for the whole run.

#include "core/remote/RemoteEntries.h"
#include "link/remote/RemoteExchange.h"
#include "ui/link/LinkController.h"

#include <QObject>

class Form1;
class QShortcut;
class RemoteProgress;

class RemoteController : public QObject, public RemoteBranch {
    Q_OBJECT
public:
    static constexpr int kWaitTickMs = 2000; // Timer2 while a remote exchange waits

    RemoteController(Form1& form, LinkController& link);

    // The controller attached to a window (nullptr before AttachRemote).
    static RemoteController* of(Form1& form);

    void readCommand() override;
    void writeCommand() override;
    // Escape: a waiting remote exchange is cancelled; anything else is left alone.
    void cancel();

    qz4t::RemoteState& state() { return state_; }
    RemoteProgress& progress() { return *progress_; }
    // A remote exchange runs.
    bool running() const { return running_ != nullptr; }

private:
    void command(RemoteExchange::Operation operation);
    void run(RemoteExchange::Operation operation);

    Form1& form_;
    LinkController& link_;
    qz4t::RemoteState state_;
    RemoteProgress* progress_;
    QShortcut* escape_;
    RemoteExchange* running_ = nullptr;
};

// Attaches the remote branch to the window's link (after AttachLocalLink).
RemoteController* AttachRemote(Form1& form);
