#include "app/Main.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/UiServices.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("qz4t"));
    QApplication::setApplicationName(QStringLiteral("qz4t"));
    QApplication::setApplicationDisplayName(QStringLiteral("QZ4T Configuration Utility"));

    MainWindowOptions options;
    QtUiServices ui;
    LockFileInstance instance;
    return Main(ui, instance, options);
}
