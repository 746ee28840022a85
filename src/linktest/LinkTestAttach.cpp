/*
 * Joins the link test wizard to the main window. An adapter turns the wizard's requests into calls
 * on the window's link controller, and signals of the local link bring the results back to the
 * wizard. Adapter and wizard need each other, so the adapter is made first and is told of the
 * wizard afterwards; both belong to the window. The temporary file with the modem's configuration
 * doubles as a sign: if it still exists, a test did not get as far as restoring.
 */
#include "linktest/LinkTestAttach.h"

#include "app/Form1.h"
#include "app/UiServices.h"
#include "files/ConfigFiles.h"
#include "link/LinkController.h"
#include "link/LocalLink.h"
#include "link/SerialPort.h"
#include "linktest/LinkTestWizard.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// The link test over the window's local link.
class WindowLink : public QObject, public LinkTestLink {
public:
    // The two buttons are watched because their enabled state changes when the link becomes busy
    // or free.
    WindowLink(Form1& form, LinkController& controller)
        : QObject(&form), form_(form), controller_(controller) {
        form_.ReadData->installEventFilter(this);
        form_.WriteData->installEventFilter(this);
    }

    // Until this is called wizard_ is null and eventFilter passes button events on without telling
    // anyone.
    void setWizard(LinkTestWizard* wizard) { wizard_ = wizard; }

    bool idle() const override { return form_.linkIdle(); }
    void readModem() override { controller_.link().readCommand(); }
    // The step makes no difference here: the same write serves Step 1 and Step 3.
    void writeTableToModem(LinkTestStep) override { controller_.link().WriteTableToModem(); }
    int linkTestSysCode() const override { return controller_.link().LinkTestSysCode(); }
    int linkTestPwSavOff() const override { return controller_.link().LinkTestPwSavOff(); }
    void openPort() override { controller_.link().OpenLinkPort(); }
    QByteArray readAll() override { return controller_.link().port().readAll(); }
    void write(const QByteArray& bytes) override { controller_.link().port().write(bytes); }
    // With the buttons disabled, a Read or Write cannot be clicked while the test uses the same
    // port.
    void setTestRunning(bool running) override {
        if (running) {
            controller_.DisableLinkButtons();
        } else {
            controller_.EnableLinkButtons();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A button also changes state when the link becomes busy, so idleness is asked for
        // separately. Both buttons can report the same change; the wizard just clears a flag, so a
        // repeat does no harm.
        if (event->type() == QEvent::EnabledChange && wizard_ != nullptr && form_.linkIdle()) {
            wizard_->linkIdleAgain();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Form1& form_;
    LinkController& controller_;
    LinkTestWizard* wizard_ = nullptr;
};

} // namespace

QString LinkTestTempFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QString::fromLatin1(LinkTestWizard::kTempFileName));
}

LinkTestWizard* AttachLinkTest(Form1& form) {
    LinkController* controller = LinkController::of(form);
    auto* files = form.findChild<ConfigFiles*>();
    // Nothing has been created yet, so a window without these parts is left as it was.
    if (controller == nullptr || files == nullptr) {
        return nullptr;
    }
    const QString tempFile = LinkTestTempFile();
    // The folder may not exist on a first run, and the wizard's save needs it.
    QDir().mkpath(QFileInfo(tempFile).absolutePath());
    auto* link = new WindowLink(form, *controller);
    auto* wizard = new LinkTestWizard(form, *files, *link, tempFile, &form);
    link->setWizard(wizard);
    LocalLink& local = controller->link();
    // The wizard is the receiver's context, so these connections end with it.
    QObject::connect(&local, &LocalLink::readCompletedOnLinkTestStep1, wizard,
                     &LinkTestWizard::readCompleted);
    QObject::connect(&local, &LocalLink::linkTestConfigured, wizard, &LinkTestWizard::configured);
    QObject::connect(&local, &LocalLink::linkTestRestored, wizard, &LinkTestWizard::restored);
    return wizard;
}

bool NoticeUnrestoredLinkTest(Form1& form) {
    const QString tempFile = LinkTestTempFile();
    // The wizard deletes this file when the modem has been restored, so its presence means that
    // the last step was not reached. A folder of that name does not count.
    if (!QFileInfo(tempFile).isFile()) {
        return false;
    }
    form.ui().messageBox(
        QStringLiteral("A link test did not restore the configuration of its modem. The "
                       "configuration read from the modem before the test is kept in\n%1\n"
                       "Load it with File > Open and write it to the modem.")
            .arg(QDir::toNativeSeparators(tempFile)),
        QStringLiteral("Link Test"), UiServices::Icon::Information);
    return true;
}
