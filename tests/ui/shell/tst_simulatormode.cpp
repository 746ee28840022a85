// "qz4t --simulator": the simulated modem attached as COM 1 for one run.

#include "Controls.h"
#include "FakeUi.h"

#include "link/port/PortMap.h"
#include "link/simulator/SimulatorMode.h"
#include "sim/ModemSimulator.h"
#include "ui/base/StatusLine.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QPushButton>
#include <QtTest>

// Checks how the simulator arguments are read and what a started SimulatorMode does to COM 1.
// ParseSimulatorArguments turns the argument list into a request, and SimulatorMode::start acts on
// such a list, returning false when it is faulty. While the mode lives, PortMap gives the
// simulator's device path for port 1, so a main window reads from it as from a real modem. The
// stored path is left alone, and the override is gone once the mode is destroyed.
class TestSimulatorMode : public QObject {
    Q_OBJECT
private slots:
    // Band 3 is the value when no band is given. A fault option alone is enough to ask for the
    // simulator.
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("error");
        QTest::newRow("nothing") << QStringList{"qz4t"} << false << 3 << "" << false;
        QTest::newRow("program name only counts as argument 0")
            << QStringList{"--simulator"} << false << 3 << "" << false;
        QTest::newRow("plain") << QStringList{"qz4t", "--simulator"} << true << 3 << "" << false;
        QTest::newRow("band 7") << QStringList{"qz4t", "--simulator=7"} << true << 7 << "" << false;
        QTest::newRow("band 9") << QStringList{"qz4t", "--simulator=9"} << true << 9 << "" << true;
        QTest::newRow("band text")
            << QStringList{"qz4t", "--simulator=x"} << true << 0 << "" << true;
        // The name comes from the simulator itself, so this row follows its spelling.
        const QString name = ModemSimulator::faultName(ModemSimulator::Fault::Silence);
        QTest::newRow("fault") << QStringList{"qz4t", "--simulator-fault=" + name} << true << 3
                               << name << false;
        // The unknown name is still handed back in the request, beside the error.
        QTest::newRow("unknown fault")
            << QStringList{"qz4t", "--simulator-fault=nonsense"} << true << 3 << "nonsense" << true;
    }

    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, wanted);
        QFETCH(int, band);
        QFETCH(QString, fault);
        QFETCH(bool, error);
        const SimulatorRequest request = ParseSimulatorArguments(arguments);
        QCOMPARE(request.wanted, wanted);
        if (!error) {
            // A faulty request promises no band, so the numbers in the "band 9" and "band text"
            // rows are not compared.
            QCOMPARE(request.band, band);
        }
        QCOMPARE(request.fault, fault);
        // Only the presence of an error text is checked, not its wording.
        QCOMPARE(!request.error.isEmpty(), error);
    }

    void parseDistant() {
        const SimulatorRequest request =
            ParseSimulatorArguments({"qz4t", "--simulator-distant=address=2,system=1,echo",
                                     "--simulator-distant=address=9,band=5"});
        QVERIFY(request.wanted);
        QVERIFY(request.error.isEmpty());
        // The option may be repeated; each value is kept as it was written, in the order given.
        QCOMPARE(request.distant, (QStringList{"address=2,system=1,echo", "address=9,band=5"}));
        // A distant modem without an address is an error.
        QVERIFY(!ParseSimulatorArguments({"qz4t", "--simulator-distant=band=5"}).error.isEmpty());

        SimulatorMode mode;
        QVERIFY(mode.start({"qz4t", "--simulator-distant=address=2,system=1,echo"}));
        QCOMPARE(mode.simulator()->distantModems().size(), std::size_t{1});
        // Looked up by address 2 and system 1, the values given in the option.
        QVERIFY(mode.simulator()->distantModem(2, 1)->config().echo);
    }

    void comOneReadsTheSimulatedModemForThisRunOnly() {
        const QString stored = PortMap::storedPath(1);
        {
            // The inner block ends the run: the window goes first, then ui, then the mode, whose
            // end must take the override with it.
            SimulatorMode mode;
            // Band 8 differs from the band 3 a new window starts with, so finding 8 at the end
            // shows that it came from the read.
            QVERIFY(mode.start({"qz4t", "--simulator=8"}));
            QVERIFY(mode.active());
            QCOMPARE(PortMap::devicePath(1), mode.simulator()->devicePath());
            FakeUi ui;
            auto form = CreateMainWindow(ui);
            ctl::ReadData(*form)->click();
            // The read goes on after click() returns; this runs the event loop until the link is
            // idle, for 8 seconds at most.
            QTRY_VERIFY_WITH_TIMEOUT(form.linkIdle(), 8000);
            QCOMPARE(form->statusLine().errMsg1(),
                     QStringLiteral("All Channels are succesfully read"));
            QCOMPARE(form.model().currentBand, 8);
        }
        QVERIFY(!PortMap::hasOverride(1));
        QCOMPARE(PortMap::storedPath(1), stored);
    }

    void withoutTheOptionNothingStarts() {
        SimulatorMode mode;
        // True means only that nothing was wrong with the arguments; active() tells whether a
        // simulator runs.
        QVERIFY(mode.start({"qz4t"}));
        QVERIFY(!mode.active());
        QVERIFY(!PortMap::hasOverride(1));
        // Band 0 is refused, and a refused start leaves nothing running.
        QVERIFY(!mode.start({"qz4t", "--simulator=0"}));
        QVERIFY(!mode.active());
    }
};

QTEST_MAIN(TestSimulatorMode)
#include "tst_simulatormode.moc"
