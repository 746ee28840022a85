#include "ui/shell/Main.h"

#include "link/files/SettingsFiles.h"
#include "link/history/HistoryStore.h"
#include "link/keptedits/KeptEditsStore.h"
#include "ui/base/FocusRing.h"
#include "ui/base/UiServices.h"
#include "ui/shell/FileHandOver.h"
#include "ui/shell/Form1.h"
#include "ui/shell/IconPixels.h"
#include "ui/shell/LightStartStyle.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/QuitOnSignal.h"
#include "ui/shell/SingleInstance.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QThreadPool>
#include <QTimer>

#include <functional>

namespace {

// Runs its work once the window's first paint has ended (the frame handed to the window
// system), then goes; with the window when that never comes.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> work)
        : QObject(&window), work_(std::move(work)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                work_();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> work_;
};

} // namespace

void ConfigureApplication() {
    LightStartStyle::Install();
    // Qt's raster engine hands a blended fill of more than about 96 lines (the tab control's
    // frame, say) to the global thread pool in pieces, which starts one thread per core for the
    // first paint and keeps them for half a minute. The window's fills are small, and nothing
    // else of the program uses that pool: one thread does them, with less start-up and memory.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QCoreApplication::setOrganizationName(QStringLiteral("qz4t"));
    QCoreApplication::setApplicationName(QStringLiteral("qz4t"));
    // The desktop entry the windows belong to (its name and icon in the shell).
    QGuiApplication::setDesktopFileName(QStringLiteral("qz4t"));
    // The same icon for every window, where the window system takes it from the window: the
    // PNG files drawn from the program's SVG drawing at fixed sizes, built in as their pixels,
    // so that no image reader (nor its look through the image-format plugins) is needed. They
    // are premultiplied, as a pixmap holds them, so the pixmaps take them as they stand.
    QIcon icon;
    for (const IconPixels& pixels : kIconPixels) {
        const QImage image(reinterpret_cast<const uchar*>(pixels.premultipliedArgb), pixels.size,
                           pixels.size, QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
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
    QTimer::singleShot(0, window.get(), [&window, &options] {
        // What earlier runs, killed while they replaced the program's own files, left beside
        // them (this is the only window, so nothing of its own is under way).
        if (!options.keptEditsPath.isEmpty()) {
            KeptEditsStore(options.keptEditsPath).removeLeftovers();
        }
        window.startUp(options.fileToOpen);
    });
    // The history's are looked for under its lock, which is taken with a synchronous write on
    // the data folder's disk: after the window's first frame, which shows nothing of them.
    new AfterFirstPaint(*window, [] { HistoryStore().removeLeftovers(); });
    QuitOnTerminationSignals();
    return QApplication::exec();
}
