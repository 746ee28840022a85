// Takes the pictures that the manual shows, on the offscreen platform: the main window's tabs,
// the window on a small screen, a failure on the status line, the port selector, "Step 1" of the
// link test while it reads and "Step 2" after a short test against a simulated modem, the remote
// address dialog, Find Modems after a survey, and the window on a dark theme. Run from the build
// tree:
// ./doc/manual/qz4t-screenshots <folder>.

#include "Controls.h"
#include "DarkPalette.h"
#include "LinkTestControls.h"
#include "core/remote/RemoteEntries.h"
#include "link/linktest/LinkTestSession.h"
#include "link/simulator/SimulatorMode.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/ScreenFit.h"
#include "ui/base/StatusLine.h"
#include "ui/base/UiServices.h"
#include "ui/link/Form2.h"
#include "ui/linktest/LinkTestAttach.h"
#include "ui/linktest/LinkTestWizard.h"
#include "ui/remote/Form5.h"
#include "ui/shell/Form1.h"
#include "ui/shell/Main.h"
#include "ui/shell/MainWindow.h"
#include "ui/survey/SurveyDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>

#include <functional>

namespace {

bool Take(QWidget& widget, const QDir& folder, const char* name) {
    QApplication::processEvents();
    return widget.grab().save(folder.filePath(QString::fromLatin1(name)));
}

// Runs the event loop until `done` holds; false after half a minute.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 30000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ConfigureApplication();
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    // The simulated modem on COM 1 for the link test; its configuration folders are the caller's
    // (run with XDG_CONFIG_HOME and XDG_DATA_HOME of its own).
    SimulatorMode simulator;
    if (!simulator.start(
            {QString(), QStringLiteral("--simulator"),
             QStringLiteral("--simulator-distant=address=2,system=1,echo,loss-every=6"),
             QStringLiteral("--simulator-distant=address=5,system=1,band=7"),
             QStringLiteral("--simulator-distant=address=6,system=1,band=1")})) {
        return 1;
    }
    QFile::remove(LinkTestTempFile());
    QtUiServices ui;
    MainWindow form = CreateMainWindow(ui);
    form->show();
    const char* names[] = {"basic.png", "advanced.png", "linktest.png"};
    for (int tab = 0; tab < 3; ++tab) {
        ctl::SSTab1(*form)->setCurrentIndex(tab);
        if (!Take(*form, folder, names[tab])) {
            return 1;
        }
    }

    // On a screen with too little room: the tabs scroll, the focused "Read" in view.
    const QSize full = form->screenFit().fullSize();
    ctl::SSTab1(*form)->setCurrentIndex(Form1::BasicTab);
    form->screenFit().fitInto(QSize(600, 400));
    form->activateWindow();
    ctl::ReadData(*form)->setFocus();
    if (!Take(*form, folder, "small-screen.png")) {
        return 1;
    }
    form->screenFit().fitInto(full);

    // A failure on the status line, with its mark.
    ctl::SSTab1(*form)->setCurrentIndex(Form1::BasicTab);
    form->statusLine().setErrMsg1(QStringLiteral("Device unavailable, change serial port"));
    if (!Take(*form->statusLine().ErrMsg1(), folder, "status-failure.png")) {
        return 1;
    }
    form->statusLine().setErrMsg1(QString());

    // The port selector, COM 1 (the simulated modem) selected.
    {
        Form2 selector(1, form.get());
        selector.show();
        if (!Take(selector, folder, "port-selector.png")) {
            return 1;
        }
    }

    // Step 2 after a short test against the simulated modem and a distant one that echoes
    // (every sixth frame lost), so that the counters, the figures and the strip show values.
    LinkTestWizard* wizard = &form.linkTest();
    if (wizard == nullptr || !simulator.active()) {
        return 1;
    }
    form->activateWindow();
    ctl::SSTab1(*form)->setCurrentIndex(Form1::LinkTestTab);
    ctl::LTSSTab2(*form)->setCurrentWidget(ctl::LTStep1(*form));
    const LinkTestControls controls(ctl::LTSSTab2(*form));
    const auto c = [&controls]() -> const LinkTestControls& { return controls; };
    c().LTSaveCfg->setFocus();
    c().LTSaveCfg->click();
    // "Step 1" while it reads, its bar part way.
    bool reading = false;
    if (!WaitFor([&] {
            if (!reading && c().LTProgress1->isVisible() && c().LTProgress1->value() >= 3) {
                reading = Take(*form, folder, "linktest-step1.png");
            }
            return c().LTFrameMask->isHidden() && form.linkIdle();
        }) ||
        !reading) {
        return 1;
    }
    c().LTGoToPg2->click();
    c().LTTargetInput->setText(QStringLiteral("2"));
    c().LTStartTest->click();
    if (!WaitFor([&] { return wizard->session().LinkTestTxCount() >= 14; })) {
        return 1;
    }
    c().LTStartTest->click(); // Stop Test
    if (!WaitFor([&] { return !wizard->testRunning(); })) {
        return 1;
    }
    form->statusLine().setErrMsg1(QString());
    c().LTTargetInput->clearFocus();
    if (!Take(*form, folder, "linktest-step2.png")) {
        return 1;
    }
    QFile::remove(LinkTestTempFile());

    // The remote address dialog as a remote Read opens it, one digipeater given.
    qz4t::RemoteState remote;
    remote.RemoteSystemText = "4";
    remote.RemoteDigiText = "12";
    remote.RemoteTargetText = "9";
    remote.RemotePwSavOffText = "0";
    {
        Form5 dialog(remote, form->statusLine(), form.get());
        dialog.show();
        if (!Take(dialog, folder, "remote-address.png")) {
            return 1;
        }
    }

    // Find Modems after a survey of targets 1 to 6, at the real timing: three modems found.
    {
        SurveyDialog& survey = form.survey();
        survey.show();
        survey.R_System->setText(QStringLiteral("1"));
        survey.R_Targets->setText(QStringLiteral("1-6"));
        survey.SurveyStart->click();
        if (!WaitFor([&] { return !survey.running() && form.linkIdle(); })) {
            return 1;
        }
        survey.SurveyResults->selectRow(1);
        survey.SurveyResults->setFocus();
        if (!Take(survey, folder, "find-modems.png")) {
            return 1;
        }
        survey.close();
        form->statusLine().setErrMsg1(QString());
    }

    // The window on a dark theme.
    QApplication::setPalette(DarkPalette());
    ctl::SSTab1(*form)->setCurrentIndex(Form1::BasicTab);
    form->grid().SysCode[0]->setFocus();
    form->statusLine().setErrMsg1(QStringLiteral("All Channels are succesfully read"));
    return Take(*form, folder, "basic-dark.png") ? 0 : 1;
}
