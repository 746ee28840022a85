// The kept edits while the user types: written at most once a second, a step that replaces the
// configuration kept at once, what waits kept when the program ends, and a kill -9 of a program
// that types all the time losing no more than its last second of typing.
#include "Controls.h"
#include "FakeUi.h"
#include "core/model/Defaults.h"
#include "link/keptedits/KeptEditsStore.h"
#include "ui/base/ChannelGrid.h"
#include "ui/editor/TableHistory.h"
#include "ui/files/EditKeeper.h"
#include "ui/history/HistoryWindow.h"
#include "ui/shell/Form1.h"
#include "ui/shell/Main.h"
#include "ui/shell/MainWindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>
#include <QtTest>

#include <cstdio>
#include <ctime>

namespace {

// The same clock in the test and its child.
qint64 NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void Type(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// The system code of channel 1 in the kept copy; -1 when none is kept.
int KeptSysCode() {
    const KeptEditsStore::Loaded loaded = KeptEditsStore(KeptEditsStore::defaultPath()).load();
    const auto config =
        loaded.state == KeptEditsStore::State::Kept ? loaded.edits.configuration() : std::nullopt;
    return config ? config->at(0, qz4t::SysCodeField) : -1;
}

QProcess* StartChild(const QString& mode, QObject* parent) {
    auto* child = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QZ4T_KEPT_CHILD"), mode);
    child->setProcessEnvironment(env);
    child->start(QCoreApplication::applicationFilePath(), {});
    return child;
}

} // namespace

class KeptEditsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConfigureApplication(); }
    void init() { QFile::remove(KeptEditsStore::defaultPath()); }

    void typingIsKeptAtMostOnceASecondAndWholeStepsAtOnce() {
        FakeUi ui;
        MainWindowOptions options;
        options.keptEditsPath = KeptEditsStore::defaultPath();
        MainWindow window = CreateMainWindow(ui, options);
        window->show();
        window->windowHandle()->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window->windowHandle());
        QLineEdit* box = window->grid().SysCode[0];
        Type(box, QStringLiteral("11")); // the first edit at once
        QCOMPARE(KeptSysCode(), 11);
        Type(box, QStringLiteral("12"));
        Type(box, QStringLiteral("13"));
        QCOMPARE(KeptSysCode(), 11); // the later ones wait
        QTRY_COMPARE_WITH_TIMEOUT(KeptSysCode(), 13, EditKeeper::kKeepEveryMs + 500);

        // A step of every channel (all system codes at 20) is kept as soon as the event loop
        // is back, and so is a whole configuration that differs in one channel only (a
        // history entry loaded): neither waits for the second to pass.
        Type(box, QStringLiteral("14"));
        TableState state = window.history().recorded();
        for (int c = 0; c < qz4t::kChannelCount; ++c) {
            state.table.set(c, qz4t::SysCodeField, 20);
        }
        window.history().restore(state, QStringLiteral("Paste to all channels"));
        QCoreApplication::processEvents();
        QCOMPARE(KeptSysCode(), 20);
        HistoryEntry entry;
        qz4t::Configuration config = EditKeeper::ConfigurationOf(window.history().recorded());
        config.set(0, qz4t::SysCodeField, 21);
        entry.setConfiguration(config);
        QVERIFY(window.modemHistory().append(entry));
        HistoryWindow& history = window.historyWindow();
        QVERIFY(history.selectEntry(history.listedIds().front()));
        history.findChild<QPushButton*>(QStringLiteral("loadIntoGrid"))->click();
        QCOMPARE(box->text(), QStringLiteral("21"));
        QCoreApplication::processEvents();
        QCOMPARE(KeptSysCode(), 21);
        // Back to what the table started from: nothing is kept, nor written later.
        while (window.history().stack().canUndo()) {
            window.history().undo();
        }
        QVERIFY(!window.keeper().modified());
        QVERIFY(!QFile::exists(KeptEditsStore::defaultPath()));
        QTest::qWait(EditKeeper::kKeepEveryMs + 100);
        QVERIFY(!QFile::exists(KeptEditsStore::defaultPath()));
    }

    // Two quick edits, then Exit: the second, still waiting, is kept before the program ends.
    void exitKeepsWhatWaits() {
        QProcess* child = StartChild(QStringLiteral("exit"), this);
        QVERIFY(child->waitForFinished(10000));
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);
        QCOMPARE(KeptSysCode(), 32);
    }

    // A program that types a new system code every 40 ms, killed: the kept copy holds an edit
    // typed within the last second before the kill.
    void aKillLosesAtMostTheLastSecondOfTyping() {
        QProcess* child = StartChild(QStringLiteral("typist"), this);
        QVERIFY(child->waitForStarted());
        QMap<int, qint64> typedAt;
        const auto take = [&] {
            while (child->canReadLine()) {
                const QList<QByteArray> fields = child->readLine().trimmed().split(' ');
                if (fields.size() == 2) {
                    typedAt[fields[0].toInt()] = fields[1].toLongLong();
                }
            }
        };
        QElapsedTimer waited;
        waited.start();
        while (typedAt.size() < 45 && waited.elapsed() < 15000) {
            child->waitForReadyRead(100);
            take();
        }
        QCOMPARE(typedAt.size(), 45);
        const qint64 killedAt = NowMs();
        child->kill(); // SIGKILL: nothing of the program runs after this
        QVERIFY(child->waitForFinished());
        take();
        const int kept = KeptSysCode();
        QVERIFY2(typedAt.contains(kept), qPrintable(QString::number(kept)));
        QVERIFY2(killedAt - typedAt[kept] <= EditKeeper::kKeepEveryMs + 200,
                 qPrintable(QStringLiteral("kept %1, typed %2 ms before the kill")
                                .arg(kept)
                                .arg(killedAt - typedAt[kept])));
    }
};

// The programs of the tests above: the window with its kept edits, typing.
int RunChild(const QString& mode, int argc, char** argv) {
    QApplication app(argc, argv);
    ConfigureApplication();
    FakeUi ui;
    MainWindowOptions options;
    options.keptEditsPath = KeptEditsStore::defaultPath();
    MainWindow window = CreateMainWindow(ui, options);
    window->show();
    window->activateWindow();
    QLineEdit* box = window->grid().SysCode[0];
    if (mode == QLatin1String("exit")) {
        QTimer::singleShot(0, window.get(), [&window, box] {
            window->activateWindow();
            Type(box, QStringLiteral("31"));
            Type(box, QStringLiteral("32"));
            ctl::Uscita(*window)->click();
        });
        return QApplication::exec();
    }
    int typed = 0;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, &typist, [&typed, &window, box] {
        window->activateWindow();
        ++typed;
        Type(box, QString::number(typed));
        std::printf("%d %lld\n", typed, static_cast<long long>(NowMs()));
        std::fflush(stdout);
    });
    QTimer::singleShot(0, &typist, [&typist] { typist.start(40); });
    return QApplication::exec();
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("QZ4T_KEPT_CHILD")) {
        return RunChild(qEnvironmentVariable("QZ4T_KEPT_CHILD"), argc, argv);
    }
    QApplication app(argc, argv);
    KeptEditsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keptediting.moc"
