#include "ui/link/LinkController.h"

#include "link/local/LocalLink.h"
#include "link/port/SerialErrors.h"
#include "link/port/SerialPort.h"
#include "link/port/SystemSerialPort.h"
#include "ui/app/Form1.h"
#include "ui/app/FormConversion.h"
#include "ui/app/StatusLine.h"
#include "ui/app/UiServices.h"
#include "ui/link/Form2.h"
#include "ui/model/ModelSelection.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <array>

LinkController::LinkController(Form1& form, std::unique_ptr<SerialPort> port)
    : QObject(&form), form_(form), engine_(new LinkEngine(std::move(port), this)) {
    setObjectName(QStringLiteral("LinkController"));
    for (QPushButton* read : {form.ReadData, form.ReadData2}) {
        connect(read, &QPushButton::clicked, this, &LinkController::readCommand);
    }
    for (QPushButton* write : {form.WriteData, form.WriteData2}) {
        connect(write, &QPushButton::clicked, this, &LinkController::writeCommand);
    }
    connect(form.configport, &QAction::triggered, this, &LinkController::openPortSelector);
    connect(&form, &Form1::closing, engine_, &LinkEngine::shutdown);
    // The exchanges consult the link test's page as it is when they decide.
    const auto followStep = [this] { engine_->setLinkTestStep(form_.linkTestStep()); };
    connect(form.SSTab1, &QTabWidget::currentChanged, this, followStep);
    connect(form.LTSSTab2, &QTabWidget::currentChanged, this, followStep);
    followStep();
    subscribe();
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
            [this](const QString& text) { form_.statusLine().setErrMsg1(text); });
    connect(engine, &LinkEngine::beepWanted, this, [this] { form_.ui().beep(); });
    connect(engine, &LinkEngine::progress, this,
            [this](int linkChannel) { form_.setProgress(linkChannel); });
    connect(engine, &LinkEngine::progressReset, this, [this] { form_.resetProgress(); });
    connect(engine, &LinkEngine::progressFramesShown, this,
            [this](bool shown) { form_.showProgressFrames(shown); });
    connect(engine, &LinkEngine::focusWanted, this, &LinkController::focus);
    connect(engine, &LinkEngine::readFinished, this, [this](bool bandChanged) {
        if (bandChanged) {
            form_.disablePaste();
        }
        form_.modelSelection().CheckBandMenu();
        form_.modelSelection().DisableModelMenu();
        form_.conversion().TableToForm();
    });
    connect(engine, &LinkEngine::writeFinished, this,
            [this] { form_.modelSelection().DisableModelMenu(); });
    connect(engine, &LinkEngine::bandMismatch, this, [this] {
        form_.modelSelection().CheckBandMenu();
        form_.modelSelection().DisableModelMenu();
        form_.conversion().LoadDefaults();
        form_.disablePaste();
    });
    // A port failure the user can mend is also told in plain words on the help line, until
    // the next exchange starts.
    connect(engine, &LinkEngine::portFailure, this, [this](const QString&, int number) {
        const QString advice = PortFailureAdvice(number, form_.model().comPort);
        if (!advice.isEmpty()) {
            showPortAdvice(advice);
        }
    });
    connect(engine, &LinkEngine::started, this, [this] { showPortAdvice(QString()); });
    connect(engine, &LinkEngine::bandMismatchReported, this,
            [this](const QString& text, const QString& title) {
                form_.ui().messageBox(text, title, UiServices::Icon::None, UiServices::Buttons::Ok,
                                      UiServices::Answer::Ok);
            });
}

void LinkController::showPortAdvice(const QString& text) {
    StatusLine& status = form_.statusLine();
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
        status.setInfo(form_.SSTab1->currentIndex(), text);
    }
}

LinkController* LinkController::of(Form1& form) {
    return form.findChild<LinkController*>(QStringLiteral("LinkController"),
                                           Qt::FindDirectChildrenOnly);
}

void LinkController::focus(LinkFocus focus) {
    if (focus == LinkFocus::ReadData) {
        form_.focusReadData();
    } else if (focus == LinkFocus::WriteData) {
        form_.focusWriteData();
    }
}

void LinkController::readCommand() {
    if (form_.isRemoteMode()) {
        if (form_.linkIdle() && remote_ != nullptr && engine_->idle()) {
            remote_->readCommand();
        }
        return;
    }
    StartLocalRead(*engine_, form_.model(), form_.linkTestStep());
}

void LinkController::writeCommand() {
    if (form_.isRemoteMode()) {
        if (form_.linkIdle() && remote_ != nullptr && engine_->idle()) {
            remote_->writeCommand();
        }
        return;
    }
    engine_->setLinkTestStep(form_.linkTestStep());
    StartLocalWrite(*engine_, form_.model(), [this] {
        form_.conversion().FormToTable();
        form_.conversion().EncodePowerSave();
    });
}

void LinkController::WriteTableToModem() {
    StartTableWrite(*engine_, form_.model(), form_.linkTestStep(),
                    [this] { form_.conversion().EncodePowerSave(); });
}

void LinkController::OpenLinkPort() {
    engine_->OpenLinkPort(form_.model().comPort);
}

void LinkController::EnableLinkButtons() {
    for (QPushButton* button :
         {form_.ReadData, form_.ReadData2, form_.WriteData, form_.WriteData2}) {
        button->setEnabled(true);
    }
}

void LinkController::DisableLinkButtons() {
    for (QPushButton* button :
         {form_.ReadData, form_.ReadData2, form_.WriteData, form_.WriteData2}) {
        button->setEnabled(false);
    }
}

void LinkController::openPortSelector() {
    if (!form_.linkIdle() || !engine_->idle()) {
        return;
    }
    Form2 dialog(form_.model().comPort, &form_);
    if (dialog.exec() == QDialog::Accepted) {
        engine_->closePort();
        form_.model().comPort = dialog.chosenPort();
    }
}

LinkController* AttachLocalLink(Form1& form, const SerialPortFactory& makePort) {
    std::unique_ptr<SerialPort> port = makePort ? makePort() : MakeSystemSerialPort();
    return new LinkController(form, std::move(port));
}
