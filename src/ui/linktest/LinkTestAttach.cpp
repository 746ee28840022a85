/*
 * Puts the link test together over the window's link engine and looks for its leftover temporary
 * file. An adapter offers the engine, the model and the form conversion to the wizard as the small
 * link interface it works with. The engine's signals about reads, writes, progress and idle state
 * are then routed to the wizard. A separate check tells the user when the temporary file of an
 * earlier test is still there.
 */
#include "ui/linktest/LinkTestAttach.h"

#include "core/model/ChannelTable.h"
#include "link/engine/LinkEngine.h"
#include "link/linktest/LinkTestSession.h"
#include "link/local/LocalLink.h"
#include "link/port/SerialPort.h"
#include "ui/base/FormConversion.h"
#include "ui/base/StatusLine.h"
#include "ui/base/UiServices.h"
#include "ui/linktest/LinkTestWizard.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The link test over the window's link engine.
class WindowLink : public QObject, public LinkTestLink {
public:
    // Keeps references only: the engine, the model and the conversion must outlive this object.
    WindowLink(LinkEngine& engine, qz4t::ModelState& model, FormConversion& conversion,
               QObject* parent)
        : QObject(parent), engine_(engine), model_(model), conversion_(conversion) {}

    bool idle() const override { return engine_.idle(); }
    // The step is fixed to Step1 and does not depend on the page shown.
    void readModem() override { StartLocalRead(engine_, model_, LinkTestStep::Step1); }
    void writeTableToModem(LinkTestStep step) override {
        // The encoding is handed over as a callback, so StartTableWrite decides when it runs;
        // LinkController::WriteTableToModem encodes before the call instead.
        StartTableWrite(engine_, model_, step, [this] { conversion_.EncodePowerSave(); });
    }
    int linkTestSysCode() const override { return engine_.LinkTestSysCode(); }
    int linkTestPwSavOff() const override { return engine_.LinkTestPwSavOff(); }
    void openPort() override { engine_.OpenLinkPort(model_.comPort); }
    int portNumber() const override { return model_.comPort; }

private:
    LinkEngine& engine_;
    qz4t::ModelState& model_;
    FormConversion& conversion_;
};

} // namespace

QString LinkTestTempFile(QString* notice) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return LinkTestWizard::OwnTempFile(
        QDir(folder).filePath(QString::fromLatin1(LinkTestWizard::kTempFileName)), notice);
}

LinkTestWizard* CreateLinkTest(const LinkTestWizard::Parts& parts, ConfigFiles& files,
                               LinkEngine& engine, FormConversion& conversion, QObject* parent) {
    const QString tempFile = LinkTestTempFile();
    // The per-user data folder may not exist yet, and a file cannot be created in it until it
    // does.
    QDir().mkpath(QFileInfo(tempFile).absolutePath());
    // The wizard takes the link and the session by reference, so both are made first and must live
    // as long as it does.
    auto* link = new WindowLink(engine, parts.model, conversion, parent);
    auto* session = new LinkTestSession(engine, parent);
    session->setObjectName(QStringLiteral("LinkTestSession"));
    auto* wizard = new LinkTestWizard(parts, files, *link, *session, tempFile, parent);
    QObject::connect(&engine, &LinkEngine::readCompletedOnLinkTestStep1, wizard,
                     &LinkTestWizard::readCompleted);
    QObject::connect(&engine, &LinkEngine::linkTestConfigured, wizard, &LinkTestWizard::configured);
    QObject::connect(&engine, &LinkEngine::linkTestRestored, wizard, &LinkTestWizard::restored);
    QObject::connect(&engine, &LinkEngine::writeFinished, wizard, &LinkTestWizard::writeFinished);
    // Shows an empty bar as soon as an exchange starts, before the first progress report.
    QObject::connect(&engine, &LinkEngine::started, wizard, [wizard] { wizard->showProgress(0); });
    QObject::connect(&engine, &LinkEngine::progress, wizard, &LinkTestWizard::showProgress);
    // The wizard is told only of the turn to idle; the turn to busy is dropped.
    QObject::connect(&engine, &LinkEngine::idleChanged, wizard, [wizard](bool idle) {
        if (idle) {
            wizard->linkIdleAgain();
        }
    });
    return wizard;
}

bool NoticeUnrestoredLinkTest(UiServices& ui, StatusLine& status) {
    QString notice;
    const QString tempFile = LinkTestTempFile(&notice);
    if (!notice.isEmpty()) {
        status.setErrMsg1(notice);
    }
    // False for a folder as well as for a missing file, so neither brings up the box.
    if (!QFileInfo(tempFile).isFile()) {
        return false;
    }
    ui.messageBox(
        QStringLiteral(
            "A link test did not restore the configuration of its modem. The "
            "configuration read from the modem before the test is kept in\n%1\n"
            "Load it with File > Open and write it to the modem. The file is removed once "
            "Step 3 of a link test has written it back.")
            .arg(QDir::toNativeSeparators(tempFile)),
        QStringLiteral("Link Test"), UiServices::Icon::Information);
    return true;
}
