// A file given to a second start is handed to the running copy, which opens it; the hand-over
// takes only a bounded, absolute file name from this user's processes.

#include "core/files/ConfigDocument.h"
#include "core/model/Defaults.h"
#include "ui/shell/FileHandOver.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// The program's environment of its own: settings, data and runtime folders in `dir`.
QProcessEnvironment Environment(const QTemporaryDir& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    return env;
}

QStringList RecentFilesOf(const QTemporaryDir& dir) {
    QSettings settings(dir.filePath(QStringLiteral("config/qz4t/qz4t.conf")), QSettings::IniFormat);
    return settings.value(QStringLiteral("files/recent")).toStringList();
}

} // namespace

class HandOverTest : public QObject {
    Q_OBJECT

private slots:
    void aNameIsHandedOverAndTaken() {
        QTemporaryDir dir;
        QStringList opened;
        FileHandOverServer server([&opened](const QString& file) { opened << file; });
        const QString name = dir.filePath(QStringLiteral("qz4t.socket"));
        QVERIFY(server.listen(name));

        std::atomic<int> result{-1};
        std::thread client([&] { result = HandOverFile(name, QStringLiteral("/some/conf.rmn")); });
        QTRY_VERIFY(result != -1);
        client.join();
        QCOMPARE(result.load(), 1);
        QTRY_COMPARE(opened, QStringList{"/some/conf.rmn"});

        // A name with a line end (or a percent sign) arrives whole, not cut at the line end.
        for (const QString& odd :
             {QStringLiteral("/d/site.rmn\nevil.rmn"), QStringLiteral("/d/100%25 site\r.rmn")}) {
            result = -1;
            std::thread again([&] { result = HandOverFile(name, odd); });
            QTRY_VERIFY(result != -1);
            again.join();
            QCOMPARE(result.load(), 1);
            QTRY_COMPARE(opened.size(), 2 + int(odd.contains(QLatin1Char('%'))));
            QCOMPARE(opened.back(), odd);
        }

        // Nobody listening: not taken, at once.
        QVERIFY(!HandOverFile(dir.filePath(QStringLiteral("none.socket")), "/some/conf.rmn"));
    }

    // A request that comes in pieces is taken once its line end is there.
    void aRequestInPiecesIsTaken() {
        QTemporaryDir dir;
        QStringList opened;
        FileHandOverServer server([&opened](const QString& file) { opened << file; });
        const QString name = dir.filePath(QStringLiteral("qz4t.socket"));
        QVERIFY(server.listen(name));
        QLocalSocket socket;
        QByteArray answer;
        connect(&socket, &QLocalSocket::readyRead, this, [&] { answer += socket.readAll(); });
        socket.connectToServer(name);
        QVERIFY(socket.waitForConnected(1000));
        socket.write("/some/");
        socket.flush();
        QTest::qWait(20);
        QVERIFY(opened.isEmpty());
        socket.write("conf.rmn\n");
        socket.flush();
        QTRY_COMPARE(answer, QByteArray("taken\n"));
        QTRY_COMPARE(opened, QStringList{"/some/conf.rmn"});
    }

    // A socket left by a copy that crashed is replaced.
    void aLeftoverSocketIsReplaced() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("qz4t.socket"));
        QFile leftover(name);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        FileHandOverServer server([](const QString&) {});
        QVERIFY(server.listen(name));
    }

    void requestsThatAreRefused_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("relative name") << QByteArray("conf.rmn\n");
        QTest::newRow("empty name") << QByteArray("\n");
        QTest::newRow("no line end, too long")
            << QByteArray(FileHandOverServer::kLongest + 10, '/');
        QTest::newRow("line end past the limit")
            << QByteArray(FileHandOverServer::kLongest + 10, '/') + '\n';
    }
    void requestsThatAreRefused() {
        QFETCH(QByteArray, request);
        QTemporaryDir dir;
        QStringList opened;
        FileHandOverServer server([&opened](const QString& file) { opened << file; });
        const QString name = dir.filePath(QStringLiteral("qz4t.socket"));
        QVERIFY(server.listen(name));
        QLocalSocket socket;
        socket.connectToServer(name);
        QVERIFY(socket.waitForConnected(1000));
        socket.write(request);
        socket.flush();
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QVERIFY(socket.readAll().isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(opened.isEmpty());
    }

    // Two real copies: the second hands its file over and ends quietly, the first opens it.
    void aSecondStartHandsItsFileToTheFirst() {
        QTemporaryDir dir;
        qz4t::ChannelTable table;
        qz4t::FillDefaults(table, 7);
        const std::string rmn = qz4t::ToRmn(qz4t::ConfigurationFromTable(table, 7, 2));
        const QString file = dir.filePath(QStringLiteral("handed.rmn"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(rmn.data(), qint64(rmn.size()));
        }
        QProcess first;
        first.setProcessEnvironment(Environment(dir));
        first.start(QStringLiteral(QZ4T_EXECUTABLE), {});
        QVERIFY(first.waitForStarted());
        // The first copy listens once its window is up.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("qz4t.socket"))), 10000);

        QProcess second;
        second.setProcessEnvironment(Environment(dir));
        second.start(QStringLiteral(QZ4T_EXECUTABLE), {file});
        const bool ended = second.waitForFinished(10000);
        if (!ended) {
            second.kill(); // waiting on a box
            second.waitForFinished();
        }
        QVERIFY2(ended, "the second copy did not end");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // The first copy opened it: it heads the recent files it keeps in its settings.
        QTRY_COMPARE_WITH_TIMEOUT(RecentFilesOf(dir), QStringList{file}, 10000);
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished();
    }

    // The session ending (SIGTERM) ends the program as a normal end does: the lock and the
    // socket are gone, and the next start is not refused.
    void terminationEndsTheProgramCleanly() {
        QTemporaryDir dir;
        QProcess program;
        program.setProcessEnvironment(Environment(dir));
        program.start(QStringLiteral(QZ4T_EXECUTABLE), {});
        QVERIFY(program.waitForStarted());
        const QString socket = dir.filePath(QStringLiteral("qz4t.socket"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QFile::exists(socket));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("qz4t.lock"))));
    }
};

QTEST_MAIN(HandOverTest)
#include "tst_handover.moc"
