/*
 * Sets up the Qt application, the optional simulator, the UI services and the instance lock, then
 * passes control to Main(); a simulator that fails to start gives exit code 2.
 */
#include "app/Main.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/UiServices.h"
#include "link/SimulatorMode.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ConfigureApplication();

    // --simulator[=band]: a simulated modem attached as COM 1 for this run.
    SimulatorMode simulator;
    if (!simulator.start(QCoreApplication::arguments())) {
        return 2;
    }

    MainWindowOptions options;
    QtUiServices ui;
    LockFileInstance instance;
    return Main(ui, instance, options);
}
