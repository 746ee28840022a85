#include "ui/remote/RemoteController.h"

#include "ui/app/Form1.h"
#include "ui/app/FormConversion.h"
#include "ui/app/StatusLine.h"
#include "ui/remote/Form5.h"
#include "ui/remote/RemoteProgress.h"

#include <QShortcut>

RemoteController::RemoteController(Form1& form, LinkController& link)
    : QObject(&form), form_(form), link_(link), progress_(new RemoteProgress(form, this)),
      escape_(new QShortcut(QKeySequence(Qt::Key_Escape), &form)) {
    setObjectName(QStringLiteral("RemoteController"));
    escape_->setContext(Qt::WindowShortcut);
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, &RemoteController::cancel);
    link_.setRemoteBranch(this);
}

RemoteController* RemoteController::of(Form1& form) {
    return form.findChild<RemoteController*>(QStringLiteral("RemoteController"),
                                             Qt::FindDirectChildrenOnly);
}

void RemoteController::readCommand() {
    command(RemoteExchange::Operation::Read);
}

void RemoteController::writeCommand() {
    command(RemoteExchange::Operation::Write);
}

void RemoteController::command(RemoteExchange::Operation operation) {
    if (running_ || !link_.engine().idle()) {
        return;
    }
    {
        Form5 dialog(state_, form_.statusLine(), &form_);
        dialog.exec();
    }
    if (state_.RemoteDialogResult == qz4t::RemoteState::kDialogConfirmed) {
        form_.repaint();
        link_.DisableLinkButtons();
        run(operation);
    }
    form_.statusLine().setInfo(0, QString());
    form_.statusLine().setInfo(1, QString());
}

void RemoteController::run(RemoteExchange::Operation operation) {
    std::function<void()> prepare;
    if (operation == RemoteExchange::Operation::Write) {
        prepare = [this] {
            form_.conversion().FormToTable();
            form_.conversion().EncodePowerSave();
        };
    }
    auto exchange =
        std::make_unique<RemoteExchange>(operation, form_.model(), state_, std::move(prepare));
    RemoteExchange* remote = exchange.get();
    connect(remote, &RemoteExchange::waiting, this, [this](int attempt, int frames, int waitMs) {
        // Right after the wait message: it stays up 15 ticks of 2 s.
        form_.statusLine().setTickInterval(kWaitTickMs);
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
    if (!link_.engine().run(std::move(exchange), RemoteExchange::portUse(form_.model()))) {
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

RemoteController* AttachRemote(Form1& form) {
    LinkController* link = LinkController::of(form);
    return link ? new RemoteController(form, *link) : nullptr;
}
