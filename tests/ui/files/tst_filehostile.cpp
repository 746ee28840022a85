// Every file action of the window (Open, Save As, a dropped file, a file handed over by a
// second start, Compare with File) given what is not a file it can use: a named pipe, a link
// to /dev/zero, a folder, a missing file, a device, a name with a line end, a 100 MB file.
// Each is refused with a box, without waiting on a pipe or reading a device, and leaves the
// table, the grid and what stands under the name as they were.

#include "Controls.h"
#include "FakeUi.h"
#include "core/model/Defaults.h"
#include "ui/compare/GridCompare.h"
#include "ui/files/FileCommands.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Action {
    const char* name;
    bool writes; // Save As: the name is written to, not read
    std::function<void(MainWindow&, FakeUi&, const QString&)> run;
};

void Drop(QWidget* target, const QString& name) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(name)});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    QCoreApplication::processEvents();
}

const std::vector<Action>& Actions() {
    static const std::vector<Action> actions{
        {"Open", false,
         [](MainWindow& window, FakeUi& ui, const QString& name) {
             ui.openAnswers.enqueue(name);
             ctl::open(*window)->trigger();
         }},
        {"Save As", true,
         [](MainWindow& window, FakeUi& ui, const QString& name) {
             ui.saveAnswers.enqueue(name);
             ui.answers.enqueue(UiServices::Answer::Yes); // overwrite? yes
             ctl::saveas(*window)->trigger();
         }},
        {"drop", false,
         [](MainWindow& window, FakeUi&, const QString& name) { Drop(window.get(), name); }},
        {"hand-over", false,
         [](MainWindow& window, FakeUi&, const QString& name) {
             window.fileCommands().OpenIfIdle(name);
         }},
        {"Compare with File", false,
         [](MainWindow& window, FakeUi& ui, const QString& name) {
             ui.openAnswers.enqueue(name);
             window.compare().compareWithFile();
         }},
    };
    return actions;
}

mode_t TypeOf(const QString& name) {
    struct stat info {};
    return ::lstat(QFile::encodeName(name).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

} // namespace

class TestFileHostile : public QObject {
    Q_OBJECT

    FakeUi ui_;
    QTemporaryDir dir_;

private slots:
    void everyFileActionRefusesWhatIsNoFile_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("kind");
        for (int a = 0; a < int(Actions().size()); ++a) {
            for (const char* kind :
                 {"fifo", "zero", "folder", "missing", "device", "line end", "100 MB"}) {
                const bool writes = Actions()[std::size_t(a)].writes;
                // A missing name or a file of the user's is written as asked; a device is
                // reached by the link to /dev/zero (a name of its own would get ".rmn").
                const QLatin1String which(kind);
                if (writes && (which == "missing" || which == "100 MB" || which == "device")) {
                    continue;
                }
                QTest::addRow("%s, %s", Actions()[std::size_t(a)].name, kind) << a << kind;
            }
        }
    }

    void everyFileActionRefusesWhatIsNoFile() {
        QFETCH(int, action);
        QFETCH(QString, kind);
        QVERIFY(dir_.isValid());
        const QString folder = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        QString name = QDir(folder).filePath(QStringLiteral("hostile.rmn"));
        const QByteArray native = QFile::encodeName(name);
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == "zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(name));
        } else if (kind == "device") {
            name = QStringLiteral("/dev/full");
        } else if (kind == "line end") {
            QFile good(QDir(folder).filePath(QStringLiteral("site.rmn")));
            QVERIFY(good.open(QIODevice::WriteOnly));
            good.write(QByteArray::fromStdString(qz4t::ToRmn(qz4t::DefaultConfiguration(5))));
            good.close();
            name = good.fileName() + QStringLiteral("\nevil.rmn");
        } else if (kind == "100 MB") {
            QFile big(name);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(qint64(100) << 20));
        }
        const mode_t typeBefore = TypeOf(name);
        ui_.reset();
        MainWindow window = CreateMainWindow(ui_);
        const qz4t::ChannelTable table = window.model().table;
        const int band = window.model().currentBand;

        alarm(20); // a blocked open ends the test process instead of hanging it
        Actions()[std::size_t(action)].run(window, ui_, name);
        alarm(0);

        QVERIFY2(!ui_.boxes.isEmpty(), "no refusal was shown");
        if (!Actions()[std::size_t(action)].writes) { // a save takes the grid in first
            QVERIFY(window.model().table == table);
        }
        QCOMPARE(window.model().currentBand, band);
        QCOMPARE(TypeOf(name), typeBefore);
        QCOMPARE(
            QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(),
            kind == "missing"    ? 0
            : kind == "line end" ? 1
            : kind == "device"   ? 0
                                 : 1);
    }
};

QTEST_MAIN(TestFileHostile)
#include "tst_filehostile.moc"
