// Takes the pictures of the main window that the manual shows: one per tab, on the offscreen
// platform. Run from the build tree: ./doc/manual/qz4t-screenshots <folder>.

#include "app/Form1.h"
#include "app/Main.h"
#include "app/MainWindow.h"
#include "app/UiServices.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>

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
        QApplication::processEvents();
        if (!form->grab().save(folder.filePath(QString::fromLatin1(names[tab])))) {
            return 1;
        }
    }
    return 0;
}
