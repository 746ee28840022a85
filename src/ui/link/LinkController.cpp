/*
 * Connects the link engine to the window. The engine's signals come out as enabled or disabled
 * buttons, status text, a beep, progress and focus, while the Read and Write buttons go the other
 * way: to the remote branch in remote mode, otherwise to a local exchange. The model's comPort is
 * the shared port number, set by the selector and read when the port is opened or a failure is
 * explained.
 */
#include "ui/link/LinkController.h"

#include "core/model/ChannelTable.h"
#include "link/local/LocalLink.h"
#include "link/port/SerialErrors.h"
#include "link/port/SerialPort.h"
#include "ui/base/FormConversion.h"
#include "ui/base/StatusLine.h"
#include "ui/base/UiServices.h"
#include "ui/base/WindowParts.h"
#include "ui/link/Form2.h"

#include <QLabel>

#include <array>

// parts_ copies the struct, but its references still point at the caller's objects, so those must
// outlive this controller.
LinkController::LinkController(const Parts& parts, std::unique_ptr<SerialPort> port,
                               QObject* parent)
    : QObject(parent), parts_(parts), engine_(new LinkEngine(std::move(port), this)) {
    setObjectName(QStringLiteral("LinkController"));
    connect(&parts_.buttons, &LinkButtons::readPressed, this, &LinkController::readCommand);
    connect(&parts_.buttons, &LinkButtons::writePressed, this, &LinkController::writeCommand);
    // parts_.linkTestStep must already hold a callable here, as calling an empty std::function
    // throws.
    linkTestStepChanged();
    subscribe();
}

void LinkController::linkTestStepChanged() {
    engine_->setLinkTestStep(parts_.linkTestStep());
}

void LinkController::subscribe() {
    LinkEngine* engine = engine_;
    connect(engine, &LinkEngine::idleChanged, this, [this](bool idle) {
        if (idle) {
            EnableLinkButtons();
        } else {
            DisableLinkButtons();
        }
    });
    connect(engine, &LinkEngine::message, this,
            [this](const QString& text) { parts_.status.setErrMsg1(text); });
    connect(engine, &LinkEngine::beepWanted, this, [this] { parts_.ui.beep(); });
    connect(engine, &LinkEngine::progress, this,
            [this](int linkChannel) { parts_.progress.setProgress(linkChannel); });
    connect(engine, &LinkEngine::progressReset, this, [this] { parts_.progress.reset(); });
    connect(engine, &LinkEngine::progressFramesShown, this,
            [this](bool shown) { parts_.progress.setShown(shown); });
    connect(engine, &LinkEngine::focusWanted, this, &LinkController::focus);
    // A port failure the user can mend is also told in plain words on the help line, until
    // the next exchange starts.
    connect(engine, &LinkEngine::portFailure, this, [this](const QString&, int number) {
        // An empty advice means there are no plain words for this failure; the help line is then
        // left as it is.
        const QString advice = PortFailureAdvice(number, parts_.model.comPort);
        if (!advice.isEmpty()) {
            showPortAdvice(advice);
        }
    });
    connect(engine, &LinkEngine::started, this, [this] { showPortAdvice(QString()); });
    connect(engine, &LinkEngine::bandMismatchReported, this,
            [this](const QString& text, const QString& title) {
                parts_.ui.messageBox(text, title, UiServices::Icon::None, UiServices::Buttons::Ok,
                                     UiServices::Answer::Ok);
            });
}

void LinkController::showPortAdvice(const QString& text) {
    StatusLine& status = parts_.status;
    // The user may have changed tabs since the advice was shown, so all three labels are searched.
    // One is cleared only while it still holds exactly that text, so a newer help text stays.
    if (!portAdvice_.isEmpty()) {
        const std::array<QLabel*, 3> labels{status.Info1(), status.Info2(), status.Info3()};
        for (int tab = 0; tab < 3; ++tab) {
            if (labels[static_cast<std::size_t>(tab)]->text() == portAdvice_) {
                status.setInfo(tab, QString());
            }
        }
    }
    portAdvice_ = text;
    if (!text.isEmpty()) {
        status.setInfo(status.tabShown(), text);
    }
}

void LinkController::focus(LinkFocus focus) {
    if (focus == LinkFocus::ReadData) {
        parts_.buttons.focusRead();
    } else if (focus == LinkFocus::WriteData) {
        parts_.buttons.focusWrite();
    }
}

void LinkController::readCommand() {
    if (parts_.mode.isRemote()) {
        // With no remote branch set, or with the engine busy, the press does nothing; it does not
        // fall through to the local read.
        if (remote_ != nullptr && engine_->idle()) {
            remote_->readCommand();
        }
        return;
    }
    StartLocalRead(*engine_, parts_.model, parts_.linkTestStep());
}

void LinkController::writeCommand() {
    if (parts_.mode.isRemote()) {
        if (remote_ != nullptr && engine_->idle()) {
            remote_->writeCommand();
        }
        return;
    }
    if (!engine_->idle()) {
        return;
    }
    // StartLocalWrite takes no step argument, unlike StartLocalRead, so the engine must be given
    // the step first.
    engine_->setLinkTestStep(parts_.linkTestStep());
    // What goes out is the window's configuration as it stands now, the edit in progress
    // committed: the exchange takes the table as it is.
    parts_.conversion.takeEditInProgress();
    // Comes after the edit is committed, so that the encoding works on the final values.
    parts_.conversion.EncodePowerSave();
    StartLocalWrite(*engine_, parts_.model);
}

void LinkController::WriteTableToModem() {
    if (!engine_->idle()) {
        return;
    }
    // Unlike writeCommand, this does not commit an edit in progress.
    parts_.conversion.EncodePowerSave();
    StartTableWrite(*engine_, parts_.model, parts_.linkTestStep());
}

void LinkController::OpenLinkPort() {
    engine_->OpenLinkPort(parts_.model.comPort);
}

void LinkController::EnableLinkButtons() {
    parts_.buttons.setEnabled(true);
}

void LinkController::DisableLinkButtons() {
    parts_.buttons.setEnabled(false);
}

void LinkController::openPortSelector() {
    if (!engine_->idle()) {
        return;
    }
    Form2 dialog(parts_.model.comPort, parts_.window);
    if (dialog.exec() == QDialog::Accepted) {
        // Closed after every OK, even for an unchanged number, because the dialog may have
        // assigned that number another device.
        engine_->closePort();
        const int before = parts_.model.comPort;
        parts_.model.comPort = dialog.chosenPort();
        // chosenPort() is 0 when no entry is selected: going from 3 to 0 emits portChosen(0), from
        // 3 to 3 nothing.
        if (parts_.model.comPort != before) {
            emit portChosen(parts_.model.comPort);
        }
    }
}
