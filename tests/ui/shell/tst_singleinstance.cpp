// A second copy is refused with its box and exits; the first is undisturbed; a lock left by
// a copy that died does not keep the next start out.

#include "FakeUi.h"
#include "ui/shell/Main.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SingleInstance.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void secondCopyIsRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qz4t.lock"));
        LockFileInstance first(path);
        QVERIFY(!first.anotherInstanceRunning());
        LockFileInstance second(path);
        QVERIFY(second.anotherInstanceRunning());
        QVERIFY(!first.anotherInstanceRunning()); // the first keeps its lock

        FakeUi ui;
        QCOMPARE(Main(ui, second, MainWindowOptions{}), 0);
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].text, QStringLiteral("Program already running"));
        QCOMPARE(ui.boxes[0].title, QStringLiteral("PrevInstance"));
        QCOMPARE(ui.boxes[0].icon, UiServices::Icon::Critical);
        QCOMPARE(ui.boxes[0].buttons, UiServices::Buttons::Ok);
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().cbegin(),
                             QApplication::topLevelWidgets().cend(),
                             [](QWidget* w) { return w->isVisible(); }));
    }

    void lockOfADeadCopyIsTakenOver() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qz4t.lock"));
        // A lock file naming a process that no longer runs, as a crash leaves it.
        QProcess dead;
        dead.start(QStringLiteral("true"));
        QVERIFY(dead.waitForFinished());
        const qint64 deadPid = dead.processId() ? dead.processId() : 999999;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(deadPid) + "\nqz4t\n" + QSysInfo::machineHostName().toUtf8() +
                   "\n");
        file.close();
        LockFileInstance next(path);
        QVERIFY(!next.anotherInstanceRunning());
    }

    // An empty lock, left by a copy killed between making it and writing its number into it,
    // does not keep every later start out.
    void emptyLockOfAKilledCopyIsTakenOver() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qz4t.lock"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-1),
                                 QFileDevice::FileModificationTime));
        file.close();
        LockFileInstance next(path);
        QVERIFY(!next.anotherInstanceRunning());
        LockFileInstance second(path);
        QVERIFY(second.anotherInstanceRunning());
    }

    // The names the settings live under, and no display name that the platform would add to
    // the title of every window ("PrevInstance" must show as it is).
    void applicationNamesLeaveWindowTitlesAlone() {
        ConfigureApplication();
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("qz4t"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("qz4t"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("qz4t")); // qz4t.desktop
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
