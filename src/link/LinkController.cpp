/*
 * Joins the local link to the main form in both directions. Button clicks and the form's closing
 * go straight to LocalLink, which calls back through this object to reach the table, the
 * conversions, the status line and the menus. Most of the callbacks only pass the call on; the
 * controller's own working state is the last port advice shown, which is removed when the link
 * buttons are next disabled.
 */
#include "link/LinkController.h"

#include "app/Form1.h"
#include "app/StatusLine.h"
#include "app/UiServices.h"
#include "link/Form2.h"
#include "link/SerialPort.h"
#include "link/SystemSerialPort.h"
#include "model/FormConversion.h"
#include "model/ModelSelection.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>

#include <QPushButton>
#include <array>

// The form is the QObject parent and deletes the controller with itself. LocalLink receives *this
// before the constructor body has run, and takes over the port.
LinkController::LinkController(Form1& form, std::unique_ptr<SerialPort> port)
    : QObject(&form), form_(form), link_(new LocalLink(*this, std::move(port), this)) {
    // of() searches for this exact name, so the two must change together.
    setObjectName(QStringLiteral("LinkController"));
    for (QPushButton* read : {form.ReadData, form.ReadData2}) {
        connect(read, &QPushButton::clicked, link_, &LocalLink::readCommand);
    }
    for (QPushButton* write : {form.WriteData, form.WriteData2}) {
        connect(write, &QPushButton::clicked, link_, &LocalLink::writeCommand);
    }
    connect(form.configport, &QAction::triggered, this, &LinkController::openPortSelector);
    connect(&form, &Form1::closing, link_, &LocalLink::shutdown);
}

// Gives null when no controller has been attached to the form.
LinkController* LinkController::of(Form1& form) {
    return form.findChild<LinkController*>(QStringLiteral("LinkController"),
                                           Qt::FindDirectChildrenOnly);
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
    // The advice of an earlier failure has served its turn once the next exchange starts.
    if (!portAdvice_.isEmpty()) {
        StatusLine& status = form_.statusLine();
        const std::array<QLabel*, 3> labels{status.Info1(), status.Info2(), status.Info3()};
        for (int tab = 0; tab < 3; ++tab) {
            // All three tabs are searched because the user may have switched tabs since the advice
            // appeared. Comparing the text first leaves any other message in place.
            if (labels[static_cast<std::size_t>(tab)]->text() == portAdvice_) {
                status.setInfo(tab, QString());
            }
        }
        portAdvice_.clear();
    }
}

// Keeps a copy of the text so that DisableLinkButtons can later recognise and clear it.
void LinkController::showPortAdvice(const QString& text) {
    portAdvice_ = text;
    form_.statusLine().setInfo(form_.SSTab1->currentIndex(), text);
}

void LinkController::openPortSelector() {
    // The port must not be closed or changed under a running exchange, so the dialog does not open
    // until the link is idle.
    if (!form_.linkIdle() || link_->exchangeRunning()) {
        return;
    }
    Form2 dialog(link_->ComPort(), &form_);
    if (dialog.exec() == QDialog::Accepted) {
        // Closed before the number changes, so the next exchange does not go on using the old
        // port. This happens even when the same port is chosen again; Cancel leaves both port and
        // number alone.
        link_->closePort();
        link_->setComPort(dialog.chosenPort());
    }
}

qz4t::ModelState& LinkController::model() {
    return form_.model();
}
void LinkController::setMessage(const QString& text) {
    form_.statusLine().setErrMsg1(text);
}
void LinkController::beep() {
    form_.ui().beep();
}
bool LinkController::isRemoteMode() const {
    return form_.isRemoteMode();
}
bool LinkController::linkIdle() const {
    return form_.linkIdle();
}
void LinkController::setProgress(int linkChannel) {
    form_.setProgress(linkChannel);
}
void LinkController::resetProgress() {
    form_.resetProgress();
}
void LinkController::showProgressFrames(bool shown) {
    form_.showProgressFrames(shown);
}
void LinkController::focusReadData() {
    form_.focusReadData();
}
void LinkController::focusWriteData() {
    form_.focusWriteData();
}
bool LinkController::linkTestPageShown(int step) const {
    return form_.linkTestPageShown(step);
}
void LinkController::TableToForm() {
    form_.conversion().TableToForm();
}
void LinkController::FormToTable() {
    form_.conversion().FormToTable();
}
void LinkController::EncodePowerSave() {
    form_.conversion().EncodePowerSave();
}
void LinkController::LoadDefaults() {
    form_.conversion().LoadDefaults();
}
void LinkController::CheckBandMenu() {
    form_.modelSelection().CheckBandMenu();
}
void LinkController::DisableModelMenu() {
    form_.modelSelection().DisableModelMenu();
}
void LinkController::disablePaste() {
    form_.disablePaste();
}

// OK is the only button, so there is no choice to report and the answer is dropped.
void LinkController::bandMismatchBox(const QString& text, const QString& title) {
    form_.ui().messageBox(text, title, UiServices::Icon::None, UiServices::Buttons::Ok,
                          UiServices::Answer::Ok);
}

// An empty factory selects the system serial port. The form owns the result, so the caller must
// not delete it. Attach once per form: a second controller would connect the same buttons again,
// and one click would start two commands.
LinkController* AttachLocalLink(Form1& form, const SerialPortFactory& makePort) {
    std::unique_ptr<SerialPort> port = makePort ? makePort() : MakeSystemSerialPort();
    return new LinkController(form, std::move(port));
}
