#include "ui/remote/RemoteController.h"

#include "ui/base/FormConversion.h"
#include "ui/base/StatusLine.h"
#include "ui/remote/Form5.h"
#include "ui/remote/RemoteProgress.h"

#include <QShortcut>
#include <QWidget>

RemoteController::RemoteController(LinkController& link, ProgressFrames& progress,
                                   StatusLine& status, qz4t::ModelState& model,
                                   FormConversion& conversion, QWidget* window, QObject* parent)
    : QObject(parent), link_(link), status_(status), model_(model), conversion_(conversion),
      window_(window), progress_(new RemoteProgress(progress, this)),
      escape_(new QShortcut(QKeySequence(Qt::Key_Escape), window)) {
    setObjectName(QStringLiteral("RemoteController"));
    escape_->setContext(Qt::WindowShortcut);
    // Enabled only while an exchange runs, so that at other times the shortcut does not take
    // Escape from the rest of the window.
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, &RemoteController::cancel);
    link_.setRemoteBranch(this);
}

void RemoteController::readCommand() {
    command(RemoteExchange::Operation::Read, model_);
}

void RemoteController::readInto(qz4t::ModelState& model) {
    command(RemoteExchange::Operation::Read, model);
}

void RemoteController::readConfirmed() {
    if (running_ || !link_.engine().idle() ||
        state_.RemoteDialogResult != qz4t::RemoteState::kDialogConfirmed) {
        return;
    }
    state_.RemoteAttempt = 0;
    window_->repaint();
    link_.DisableLinkButtons();
    run(RemoteExchange::Operation::Read, model_);
}

void RemoteController::writeCommand() {
    command(RemoteExchange::Operation::Write, model_);
}

void RemoteController::command(RemoteExchange::Operation operation, qz4t::ModelState& model) {
    // A command given while the engine is busy is dropped silently, before the dialog opens.
    if (running_ || !link_.engine().idle()) {
        return;
    }
    {
        // The inner block destroys the dialog before the window is repainted and the exchange
        // starts.
        Form5 dialog(state_, status_, window_);
        dialog.exec();
    }
    if (state_.RemoteDialogResult == qz4t::RemoteState::kDialogConfirmed) {
        window_->repaint();
        link_.DisableLinkButtons();
        run(operation, model);
    }
    // Clears the hints the dialog left on both status fields, after a cancel as well.
    status_.setInfo(0, QString());
    status_.setInfo(1, QString());
}

void RemoteController::run(RemoteExchange::Operation operation, qz4t::ModelState& model) {
    if (operation == RemoteExchange::Operation::Write) {
        // Every frame of the write (a retry too) sends the configuration as it stands now.
        conversion_.takeEditInProgress();
        conversion_.EncodePowerSave();
    }
    auto exchange = std::make_unique<RemoteExchange>(operation, model, state_);
    RemoteExchange* remote = exchange.get();
    connect(remote, &RemoteExchange::waiting, this, [this](int attempt, int frames, int waitMs) {
        // Right after the wait message: it stays up 15 ticks of 2 s.
        status_.setTickInterval(kWaitTickMs);
        progress_->waiting(attempt, frames, waitMs);
    });
    connect(remote, &RemoteExchange::ended, this, [this, remote] {
        progress_->stop();
        if (running_ == remote) {
            running_ = nullptr;
            escape_->setEnabled(false);
        }
    });
    running_ = remote;
    escape_->setEnabled(true);
    if (!link_.engine().run(std::move(exchange), RemoteExchange::portUse(model))) {
        running_ = nullptr;
        escape_->setEnabled(false);
        link_.EnableLinkButtons();
    }
}

void RemoteController::cancel() {
    if (running_) {
        link_.engine().cancel();
    }
}
