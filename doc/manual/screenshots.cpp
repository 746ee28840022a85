// Takes the pictures that the manual shows, on the offscreen platform: the main window's tabs,
// "Step 2" of the link test and the remote address dialog. Run from the build tree:
// ./doc/manual/qz4t-screenshots <folder>.

#include "app/Form1.h"
#include "app/Main.h"
#include "app/MainWindow.h"
#include "app/UiServices.h"
#include "remote/Form5.h"
#include "remote/RemoteEntries.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QTabWidget>

namespace {

bool Take(QWidget& widget, const QDir& folder, const char* name) {
    QApplication::processEvents();
    return widget.grab().save(folder.filePath(QString::fromLatin1(name)));
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ConfigureApplication();
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QtUiServices ui;
    std::unique_ptr<Form1> form = CreateMainWindow(ui);
    form->show();
    const char* names[] = {"basic.png", "advanced.png", "linktest.png"};
    for (int tab = 0; tab < 3; ++tab) {
        form->SSTab1->setCurrentIndex(tab);
        if (!Take(*form, folder, names[tab])) {
            return 1;
        }
    }

    // Step 2 with a target and one digipeater filled in, as an installer sets it up.
    form->LTSSTab2->setCurrentWidget(form->LTStep2);
    if (auto* target = form->LTStep2->findChild<QLineEdit*>(QStringLiteral("LTTargetInput"))) {
        target->setText(QStringLiteral("9"));
    }
    const QList<QLineEdit*> digis =
        form->LTStep2->findChildren<QLineEdit*>(QStringLiteral("LTDigiInput"));
    if (!digis.isEmpty()) {
        digis.first()->setText(QStringLiteral("12"));
    }
    if (!Take(*form, folder, "linktest-step2.png")) {
        return 1;
    }

    // The remote address dialog as a remote Read opens it, one digipeater given.
    qz4t::RemoteState remote;
    remote.RemoteSystemText = "4";
    remote.RemoteDigiText = "12";
    remote.RemoteTargetText = "9";
    remote.RemotePwSavOffText = "0";
    Form5 dialog(remote, form->statusLine(), form.get());
    dialog.show();
    return Take(dialog, folder, "remote-address.png") ? 0 : 1;
}
