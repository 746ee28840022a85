// The command line: options, --help, --version, usage errors, and a file given at start,
// which opens as File > Open opens it (also behind the single-instance rule).

#include "Controls.h"
#include "FakeUi.h"
#include "Version.h"
#include "core/files/ConfigFormat.h"
#include "core/model/Bands.h"
#include "core/model/Defaults.h"
#include "link/files/SettingsFiles.h"
#include "link/history/HistoryStore.h"
#include "ui/shell/CommandLine.h"
#include "ui/shell/FontPreload.h"
#include "ui/shell/Form1.h"
#include "ui/shell/Main.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SingleInstance.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProxyStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

class FixedInstance : public InstanceQuery {
public:
    explicit FixedInstance(bool running) : running_(running) {}
    bool anotherInstanceRunning() override { return running_; }

private:
    bool running_;
};

struct RunResult {
    int exitCode;
    QString out;
    QString err;
};

// A file with these contents, last changed `ageSeconds` ago.
bool Plant(const QString& path, const QByteArray& contents, int ageSeconds) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(contents) == contents.size() && file.flush() &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                            QFileDevice::FileModificationTime);
}

RunResult runProgram(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(QZ4T_EXECUTABLE), arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {-1, {}, QStringLiteral("did not end")};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConfigureApplication(); }

    // The windows carry the program's own icon (PNG files drawn from its SVG), at any size.
    void windowsCarryTheProgramsIcon() {
        const QIcon icon = QGuiApplication::windowIcon();
        QVERIFY(!icon.isNull());
        for (const int size : {16, 32, 128}) {
            const QImage image = icon.pixmap(size, size).toImage();
            QCOMPARE(image.width(), size);
            // The modem case, below the antenna and right of the lights, is blue.
            const QColor caseColour = image.pixelColor(size * 84 / 128, size * 68 / 128);
            QVERIFY2(caseColour.blue() > caseColour.red() + 40, qPrintable(caseColour.name()));
        }
    }

    // The menu bar's overflow button keeps the style's own icon, read when it is first drawn:
    // making it loads none of the image-format plugins (nor what they bring in).
    void overflowIconIsTheStylesOwnReadWhenDrawn() {
        const auto pluginsLoaded = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
        };
        QVERIFY2(!pluginsLoaded(), "loaded before this test");
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("&File"));
        const QIcon icon =
            QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        QVERIFY(!pluginsLoaded());

        const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
        QVERIFY(style != nullptr);
        const QIcon own =
            style->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        QVERIFY(!own.isNull());
        QCOMPARE(icon.availableSizes(), own.availableSizes());
        QCOMPARE(icon.pixmap(16).toImage(), own.pixmap(16).toImage());
    }

    // The fonts read at start: the thread ends whether the font list was asked for or not
    // (a start that ends early asks for none), and the list is read by the time it is gone.
    void fontPreloadEndsWithOrWithoutTheList() {
        { const FontPreload unused; }
        FontPreload fonts;
        { const FontPreload::FontList list(fonts); }
        QVERIFY(!QFontDatabase::families().isEmpty());
    }

    void parsesOptionsAndOneFile_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error"); // a part of the error, empty: none

        QTest::newRow("nothing") << QStringList{} << false << false << ""
                                 << "";
        QTest::newRow("--help") << QStringList{"--help"} << true << false << ""
                                << "";
        QTest::newRow("-h") << QStringList{"-h"} << true << false << ""
                            << "";
        QTest::newRow("--version") << QStringList{"--version"} << false << true << ""
                                   << "";
        QTest::newRow("file") << QStringList{"a.rmn"} << false << false << "a.rmn"
                              << "";
        QTest::newRow("simulator options and file")
            << QStringList{"--simulator=7", "--simulator-fault=silent", "b.rmn"} << false << false
            << "b.rmn"
            << "";
        QTest::newRow("distant modems")
            << QStringList{"--simulator", "--simulator-distant=address=2,system=1,echo",
                           "--simulator-distant=address=3"}
            << false << false << ""
            << "";
        QTest::newRow("bare --simulator") << QStringList{"--simulator"} << false << false << ""
                                          << "";
        QTest::newRow("--no-simulator") << QStringList{"--no-simulator"} << false << false << ""
                                        << "";
        QTest::newRow("file after --")
            << QStringList{"--", "--version"} << false << false << "--version"
            << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << false << false << ""
                                        << "unknown option --bogus";
        QTest::newRow("unknown short option") << QStringList{"-x"} << false << false << ""
                                              << "unknown option -x";
        QTest::newRow("prefix of an option") << QStringList{"--sim"} << false << false << ""
                                             << "unknown option --sim";
        QTest::newRow("value where none is taken")
            << QStringList{"--version=2"} << false << false << ""
            << "takes no value";
        QTest::newRow("value missing") << QStringList{"--simulator-fault"} << false << false << ""
                                       << "needs a value";
        QTest::newRow("distant modem without settings")
            << QStringList{"--simulator-distant"} << false << false << ""
            << "needs a value";
        QTest::newRow("two files") << QStringList{"a.rmn", "b.rmn"} << false << false << "a.rmn"
                                   << "only one file";
    }
    void parsesOptionsAndOneFile() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, help);
        QFETCH(bool, version);
        QFETCH(QString, file);
        QFETCH(QString, error);
        const CommandLine line = ParseCommandLine(QStringList{"qz4t"} + arguments);
        QCOMPARE(line.error.isEmpty(), error.isEmpty());
        QVERIFY2(line.error.contains(error), qPrintable(line.error));
        if (error.isEmpty()) {
            QCOMPARE(line.help, help);
            QCOMPARE(line.version, version);
            QCOMPARE(line.file, file);
        }
    }

    // What scripts/run.sh starts the utility with when it is given no arguments (the README's
    // first command) is a command line the utility takes.
    void runScriptsDefaultArgumentsAreTaken() {
        QFile script(QStringLiteral(QZ4T_SOURCE_DIR "/scripts/run.sh"));
        QVERIFY(script.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList arguments;
        for (const QString& line : QString::fromUtf8(script.readAll()).split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(QLatin1String("set -- "))) {
                arguments = trimmed.mid(7).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            }
        }
        QVERIFY(arguments.contains(QLatin1String("--simulator")));
        const CommandLine line = ParseCommandLine(QStringList{"qz4t"} + arguments);
        QVERIFY2(line.error.isEmpty(), qPrintable(line.error));
        QVERIFY(line.file.isEmpty());
    }

    void programAnswersVersionHelpAndUsageErrors() {
        const RunResult version = runProgram({"--version"});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QStringLiteral("qz4t %1\n").arg(qz4t::kVersion));

        const RunResult help = runProgram({"--help"});
        QCOMPARE(help.exitCode, 0);
        for (const char* option :
             {"--help", "--version", "--simulator[=BAND]", "--simulator-fault=NAME",
              "--simulator-distant=SETTINGS", "--no-simulator", "FILE.rmn"}) {
            QVERIFY2(help.out.contains(QLatin1String(option)), option);
        }

        const RunResult unknown = runProgram({"--bogus"});
        QCOMPARE(unknown.exitCode, 2);
        QVERIFY(unknown.out.isEmpty());
        QVERIFY2(unknown.err.contains(QStringLiteral("unknown option --bogus")),
                 qPrintable(unknown.err));
    }

    // `qz4t FILE` runs Main with the file: the window shows, then the file opens with the checks
    // and messages of File > Open.
    void fileGivenAtStartOpensAsFileOpen_data() {
        QTest::addColumn<QByteArray>("contents"); // "<none>": no such file
        QTest::addColumn<bool>("otherInstance");
        QTest::addColumn<QString>("box"); // the one box expected; "<system>": the system's
        QTest::addColumn<bool>("loaded"); // the file's band 7 in the window
        QTest::addColumn<bool>("saveEnabled");

        qz4t::ChannelTable table;
        qz4t::FillDefaults(table, 7);
        const std::string line = qz4t::BuildConfigLine(table, 7, 2);
        const QByteArray good = QByteArray(line.data(), qsizetype(line.size())) + "\r\n";
        QTest::newRow("good file") << good << false << "" << true << true;
        QTest::newRow("bad file") << good.left(300) << false << "Bad data file format" << false
                                  << false;
        QTest::newRow("missing file")
            << QByteArray("<none>") << false << "<system>" << false << true;
        QTest::newRow("second instance")
            << good << true << "Program already running" << false << false;
    }
    void fileGivenAtStartOpensAsFileOpen() {
        QFETCH(QByteArray, contents);
        QFETCH(bool, otherInstance);
        QFETCH(QString, box);
        QFETCH(bool, loaded);
        QFETCH(bool, saveEnabled);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("start.rmn"));
        if (contents != "<none>") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        FakeUi ui;
        FixedInstance instance(otherInstance);
        MainWindowOptions options;
        options.fileToOpen = path;
        int band = 0;
        bool save = false;
        // Looks at the window once the start-up work queued by Main has run, then ends the loop.
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (auto* form = qobject_cast<Form1*>(widget)) {
                        // The band of the table: the model menu's check mark.
                        for (int b = qz4t::kFirstBand; b <= qz4t::kLastBand; ++b) {
                            const auto* entry = ctl::bandselector(*form)->findChild<QAction*>(
                                QString::fromLatin1(qz4t::FindBand(b)->menuItem));
                            if (entry != nullptr && entry->isChecked()) {
                                band = b;
                            }
                        }
                        save = ctl::save(*form)->isEnabled();
                    }
                }
                QCoreApplication::exit(0);
            });
        });
        QCOMPARE(Main(ui, instance, options), 0);
        if (otherInstance) {
            // The queued look at a window that never came runs out here, not in a later loop.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }

        if (box.isEmpty()) {
            QCOMPARE(ui.boxes.size(), 0);
        } else {
            QCOMPARE(ui.boxes.size(), 1);
            if (box == "<system>") {
                // The system's description, and the file named ("/nonexistent/x.rmn").
                QVERIFY(!ui.boxes[0].title.isEmpty());
                QCOMPARE(ui.boxes[0].text, FileFailureText(path, ui.boxes[0].title));
            } else {
                QCOMPARE(ui.boxes[0].text, box);
            }
        }
        QCOMPARE(band == 7, loaded);
        QCOMPARE(save, saveEnabled);
    }

    // A run killed while it wrote the settings leaves an empty lock and Qt's temporary files
    // beside them; the next start removes them, and only them.
    void startRemovesTheLeftoversOfKilledSettingsWrites() {
        const QString settingsFile = SettingsFiles::settingsFile();
        const QDir folder = QFileInfo(settingsFile).absoluteDir();
        QVERIFY(folder.mkpath("."));
        const QByteArray settings = "[ports]\nCOM1=/dev/ttyUSB7\n";
        const QString lock = settingsFile + ".lock";
        QVERIFY(Plant(lock, QByteArray(), 10));
        const QString leftover = settingsFile + ".AbCdEf";
        QVERIFY(Plant(leftover, settings, 600));
        const QStringList kept{
            settingsFile + ".XyZuvw", // changed just now: perhaps a write under way
            settingsFile + ".backup", // a name of a user's
            settingsFile + ".QwErTy", // not settings
        };
        QVERIFY(Plant(kept[0], settings, 0));
        QVERIFY(Plant(kept[1], settings, 600));
        QVERIFY(Plant(kept[2], "some notes of a user's", 600));
        const QString link = settingsFile + ".LiNkAb";
        QFile::remove(link);
        QVERIFY(QFile::link(kept[1], link));

        FakeUi ui;
        FixedInstance instance(false);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCOMPARE(Main(ui, instance, MainWindowOptions()), 0);

        QVERIFY(!QFileInfo::exists(lock));
        QVERIFY(!QFileInfo::exists(leftover));
        for (const QString& file : kept) {
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            QVERIFY(QFile::remove(file));
        }
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFile::remove(link));
    }

    // What a history trim killed halfway left goes too, looked for once the window is painted;
    // another name beside the history stays.
    void startRemovesTheHistorysLeftoversOnceTheWindowIsPainted() {
        const QString history = HistoryStore::defaultPath();
        QVERIFY(QDir().mkpath(QFileInfo(history).absolutePath()));
        const QString leftover = history + QStringLiteral(".AbCdEf");
        const QString theirs = history + QStringLiteral(".abc123");
        QVERIFY(Plant(leftover, "{\"id\":1}\n", 600));
        QVERIFY(Plant(theirs, "theirs\n", 600));

        FakeUi ui;
        FixedInstance instance(false);
        // Ends the run once the leftover is gone, or after 5 s.
        QTimer poll;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!QFileInfo::exists(leftover) || clock.elapsed() > 5000) {
                QCoreApplication::exit(0);
            }
        });
        poll.start(5);
        QCOMPARE(Main(ui, instance, MainWindowOptions()), 0);

        QVERIFY(!QFileInfo::exists(leftover));
        QVERIFY(QFileInfo::exists(theirs));
        QVERIFY(QFile::remove(theirs));
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
