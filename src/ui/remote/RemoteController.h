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

class FormConversion;
class ProgressFrames;
class QShortcut;
class QWidget;
class RemoteProgress;
class StatusLine;

class RemoteController : public QObject, public RemoteBranch {
    Q_OBJECT
public:
    static constexpr int kWaitTickMs = 2000; // Timer2 while a remote exchange waits

    // Takes over the Read and Write commands of `link` in remote mode. `window` is the
    // parent of the address dialog and the scope of Escape.
    RemoteController(LinkController& link, ProgressFrames& progress, StatusLine& status,
                     qz4t::ModelState& model, FormConversion& conversion, QWidget* window,
                     QObject* parent = nullptr);

    void readCommand() override;
    void writeCommand() override;
    // A remote read into `model` instead of the window's table (the address dialog first):
    // the window's table and grid stay as they are. `model` must outlive the exchange.
    void readInto(qz4t::ModelState& model);
    // A remote read into the window's table of the address the remote state holds, confirmed
    // already (a modem picked from a survey's list), without the address dialog.
    void readConfirmed();
    // Escape: a waiting remote exchange is cancelled; anything else is left alone.
    void cancel();

    qz4t::RemoteState& state() { return state_; }
    RemoteProgress& progress() { return *progress_; }
    // A remote exchange runs.
    bool running() const { return running_ != nullptr; }

private:
    void command(RemoteExchange::Operation operation, qz4t::ModelState& model);
    void run(RemoteExchange::Operation operation, qz4t::ModelState& model);

    LinkController& link_;
    StatusLine& status_;
    qz4t::ModelState& model_;
    FormConversion& conversion_;
    QWidget* window_;
    qz4t::RemoteState state_;
    RemoteProgress* progress_;
    QShortcut* escape_;
    RemoteExchange* running_ = nullptr;
};
