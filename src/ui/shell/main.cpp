#include "ui/shell/Main.h"
#include "link/keptedits/KeptEditsStore.h"
#include "link/simulator/SimulatorMode.h"
#include "ui/base/UiServices.h"
#include "ui/shell/CommandLine.h"
#include "ui/shell/FontPreload.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SingleInstance.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[]) {
    // --help and --version are answered before the window system is asked for anything.
    QStringList raw;
    for (int i = 0; i < argc; ++i) {
        raw << QString::fromLocal8Bit(argv[i]);
    }
    if (const int code = AnswerCommandLine(ParseInformationOptions(raw)); code >= 0) {
        return code;
    }

    FontPreload fonts;
    QApplication app(argc, argv);
    const FontPreload::FontList fontList(fonts);
    ConfigureApplication();
    // Qt has taken its own options (-platform, -style, ...) out of the arguments by now.
    const CommandLine commandLine = ParseCommandLine(QCoreApplication::arguments());
    if (const int code = AnswerCommandLine(commandLine); code >= 0) {
        return code;
    }

    // --simulator[=band]: a simulated modem attached as COM 1 for this run.
    SimulatorMode simulator;
    if (!simulator.start(QCoreApplication::arguments())) {
        return 2;
    }

    MainWindowOptions options;
    if (!commandLine.file.isEmpty()) {
        options.fileToOpen = QFileInfo(commandLine.file).absoluteFilePath();
    }
    options.keptEditsPath = KeptEditsStore::defaultPath();
    QtUiServices ui;
    LockFileInstance instance;
    return Main(ui, instance, options);
}
