#include "ui/app/Main.h"

#include "link/files/SettingsFiles.h"
#include "ui/app/FileHandOver.h"
#include "ui/app/FocusRing.h"
#include "ui/app/Form1.h"
#include "ui/app/LightStartStyle.h"
#include "ui/app/MainWindow.h"
#include "ui/app/SingleInstance.h"
#include "ui/app/UiServices.h"
#include "ui/files/FileCommands.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>

void ConfigureApplication() {
    LightStartStyle::Install();
    QCoreApplication::setOrganizationName(QStringLiteral("qz4t"));
    QCoreApplication::setApplicationName(QStringLiteral("qz4t"));
    // The desktop entry the windows belong to (its name and icon in the shell).
    QGuiApplication::setDesktopFileName(QStringLiteral("qz4t"));
    // The same icon for every window, where the window system takes it from the window.
    // PNG files drawn from the program's SVG drawing at fixed sizes, read as PNG by name: left
    // to find out the format itself, Qt would load every image-format plugin to ask them.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        QImageReader reader(QStringLiteral(":/qz4t/qz4t-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    QGuiApplication::setWindowIcon(icon);
    // The keyboard focus is marked clearly, in a light theme and a dark one.
    FocusRing::install();
}

int Main(UiServices& ui, InstanceQuery& instance, const MainWindowOptions& options) {
    if (instance.anotherInstanceRunning()) {
        // A file to open goes to the copy that runs; a plain second start is refused.
        if (!options.fileToOpen.isEmpty() &&
            HandOverFile(instance.handOverName(), options.fileToOpen)) {
            return 0;
        }
        ui.messageBox(QStringLiteral("Program already running"), QStringLiteral("PrevInstance"),
                      UiServices::Icon::Critical, UiServices::Buttons::Ok, UiServices::Answer::Ok);
        return 0;
    }
    // What an earlier run killed while it wrote the settings left beside them.
    SettingsFiles::removeLeftovers(SettingsFiles::settingsFile());
    MainWindow window = CreateMainWindow(ui, options);
    window->show();
    FileHandOverServer handOver([&window](const QString& file) { window.openHandedOver(file); });
    if (!instance.handOverName().isEmpty()) {
        handOver.listen(instance.handOverName());
    }
    // Their boxes, if any, come over the window: first the edits kept by the last run, then
    // the file given at start.
    QTimer::singleShot(0, window.get(),
                       [&window, &options] { window.startUp(options.fileToOpen); });
    return QApplication::exec();
}
