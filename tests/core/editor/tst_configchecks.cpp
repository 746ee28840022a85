// The checks a configuration passes before it is written without the grid, and the bytes the
// window's Write derives itself.

#include "core/editor/ConfigChecks.h"

#include <QtTest>

using namespace qz4t;

namespace {

// Indexes count from 0: the channel, and the byte inside its record. The rows address bytes 1 to
// 25 directly by number.
struct Poke {
    int channel;
    int field;
    int value;
};

} // namespace

Q_DECLARE_METATYPE(std::vector<Poke>)

class TestConfigChecks : public QObject {
    Q_OBJECT
private slots:
    void factoryDefaultsPass();
    void refusals_data();
    void refusals();
    void writeFormDerivesRepeatAndTicks();
};

// Gives refusals its base: defaults without a problem in bands 3 and 8 mean that a problem found
// there comes from the poked bytes.
void TestConfigChecks::factoryDefaultsPass() {
    for (int band = 1; band <= 8; ++band) {
        QVERIFY2(CheckConfiguration(DefaultConfiguration(band)).empty(),
                 qPrintable(QStringLiteral("band %1").arg(band)));
    }
}

void TestConfigChecks::refusals_data() {
    QTest::addColumn<int>("band");
    QTest::addColumn<std::vector<Poke>>("pokes");
    QTest::addColumn<QStringList>("problems");

    // 455 MHz transmit in band 3: 455000 / 6.25 = 72800 = 128 x 568 + 96.
    QTest::newRow("system code 99 and a frequency outside the band")
        << 3 << std::vector<Poke>{{0, 14, 99}, {0, 11, 64}, {0, 12, 56}, {0, 13, 192}}
        << QStringList{"Channel 1, SysCode: Maximum allowed value: 63",
                       "Channel 1, TxFreq: Frequency above upper limit (455.000.00)"};
    QTest::newRow("reserved system code 129") << 3 << std::vector<Poke>{{3, 14, 129}}
                                              << QStringList{"Channel 4, SysCode: Maximum allowed "
                                                             "value: 63"};
    // 180 MHz receive in band 8: (180000 + 45000) / 6.25 = 36000 = 64 x 562 + 32.
    QTest::newRow("above band 8") << 8 << std::vector<Poke>{{1, 5, 64}, {1, 6, 50}, {1, 7, 64}}
                                  << QStringList{"Channel 2, RxFreq: Frequency above upper limit "
                                                 "(180.000.00)"};
    // In the band 8 row the remainder 32 is stored as 64 in byte 7, so one raster step adds 2
    // there. A value of 1 falls between two steps.
    QTest::newRow("half a raster step")
        << 3 << std::vector<Poke>{{7, 7, 0x01}}
        << QStringList{"Channel 8, RxFreq: Synthesizer bytes of no "
                       "frequency on the 6.25 kHz raster of band 3"};
    QTest::newRow("odd control byte") << 3 << std::vector<Poke>{{0, 9, 0x11}}
                                      << QStringList{"Channel 1, TxFreq: Synthesizer bytes of no "
                                                     "frequency on the 6.25 kHz raster of band 3"};
    // One byte holds both the baud and the parity code, so one poke gives two problems.
    QTest::newRow("baud and parity codes without text")
        << 3 << std::vector<Poke>{{2, 18, 0x33}}
        << QStringList{"Channel 3, BaudDte: Incorrect Parameter, allowed value: "
                       "1200,2400,4800,9600,19200,38400",
                       "Channel 3, ParityLabel: Incorrect Parameter, allowed value: N,E,O"};
    // Byte 19 is 1 for 2400 baud and 3 for 4800, as the write test shows; 4 and 0 lie just outside
    // that range.
    QTest::newRow("radio 7200 and radio code 0")
        << 3 << std::vector<Poke>{{0, 19, 4}, {1, 19, 0}}
        << QStringList{"Channel 1, BaudRadio: Incorrect Parameter, allowed value: 2400,3600,4800",
                       "Channel 2, BaudRadio: Incorrect Parameter, allowed value: 2400,3600,4800"};
    // 241 is the first value over the limit, and the next row pins 240 as the last one accepted.
    QTest::newRow("addresses 0 and PwSavOff 241")
        << 3 << std::vector<Poke>{{4, 15, 0}, {4, 16, 0}, {4, 25, 241}}
        << QStringList{"Channel 5, ItsAdr: Allowed value: number from 1 to 255",
                       "Channel 5, TarAdr: Allowed value: number from 1 to 255",
                       "Channel 5, PwSavOff: Maximum allowed value: 240"};
    QTest::newRow("PwSavOff 240 and digipeater 0 pass")
        << 3 << std::vector<Poke>{{4, 25, 240}} << QStringList{};
    // Three options set at once break a rule in each of their pairs, which gives three problems
    // from one byte.
    QTest::newRow("broadcast with acknowledge and echo")
        << 3 << std::vector<Poke>{{6, 22, 0x07}}
        << QStringList{"Channel 7, Ack: Not allowed together with Broad",
                       "Channel 7, Echo: Not allowed together with Broad",
                       "Channel 7, Ack: Not allowed together with Echo"};
    // The poke replaces the whole option byte, so setting 0x08 also leaves Ack, 0x02, clear.
    QTest::newRow("NAK to DTE without acknowledge") << 3 << std::vector<Poke>{{0, 22, 0x08}}
                                                    << QStringList{"Channel 1, Nak2Dte: Allowed "
                                                                   "only together with Ack"};
    // 0x8A is 0x80 + 0x08 + 0x02: NAK to DTE is accepted because Ack is set along with it.
    QTest::newRow("acknowledge with NAK and repeat pass")
        << 3 << std::vector<Poke>{{0, 22, 0x8A}, {0, 24, 3}} << QStringList{};
    // 0x60 is 0x40 + 0x20. The next row sets 0x20 alone for RxAddForTx, so 0x40 is AddFromDte,
    // which refuses the other option and requires system code 1 and target 2.
    QTest::newRow("address from DTE fixes the addresses")
        << 3 << std::vector<Poke>{{1, 22, 0x60}, {1, 14, 5}, {1, 16, 9}}
        << QStringList{"Channel 2, RxAddForTx: Not allowed together with AddFromDte",
                       "Channel 2, SysCode: Must be 1 with AddFromDte",
                       "Channel 2, TarAdr: Must be 2 with AddFromDte"};
    QTest::newRow("received address for transmitting fixes target and digipeater")
        << 3 << std::vector<Poke>{{1, 22, 0x20}, {1, 17, 4}}
        << QStringList{"Channel 2, DigAdr: Must be 0 with RxAddForTx"};
    // Byte 1 holds the channel number from 0, so the fourth channel expects 3 although the message
    // calls it Channel 4.
    QTest::newRow("a record of another channel") << 3 << std::vector<Poke>{{3, 1, 5}}
                                                 << QStringList{"Channel 4, ChannelNumber: The "
                                                                "record's channel number is 5, "
                                                                "not 3"};
}

void TestConfigChecks::refusals() {
    QFETCH(int, band);
    QFETCH(std::vector<Poke>, pokes);
    QFETCH(QStringList, problems);

    Configuration config = DefaultConfiguration(band);
    for (const Poke& poke : pokes) {
        config.set(poke.channel, poke.field, static_cast<std::uint8_t>(poke.value));
    }
    QStringList found;
    for (const auto& problem : CheckConfiguration(config)) {
        found << QString::fromStdString(DescribeProblem(problem));
    }
    // Compares the whole list, so order and number of the problems matter; an empty list stands
    // for a configuration that passes.
    QCOMPARE(found, problems);
}

// Prepares four channels first and derives afterwards: WriteForm reads the finished configuration,
// so the order of the set calls does not matter.
void TestConfigChecks::writeFormDerivesRepeatAndTicks() {
    Configuration config = DefaultConfiguration(3);
    config.set(0, 22, 0x02); // Ack: Repeat stays
    config.set(0, 24, 7);
    config.set(1, 25, 10); // PwSavOff 10 at 2400 baud: 246 ticks
    config.set(1, 19, 1);
    config.set(2, 25, 240); // at 4800 baud: 5372 ticks
    config.set(2, 19, 3);
    config.set(3, 20, 9); // stale ticks with PwSavOff 0
    const Configuration written = WriteForm(config);
    QCOMPARE(written.at(0, 24), 7);
    QCOMPARE(written.at(1, 24), 0); // the defaults' 5, without Ack
    QCOMPARE(written.at(1, 20), 0);
    QCOMPARE(written.at(1, 21), 246);
    // The ticks are split high byte first: 5372 = 20 x 256 + 252, so byte 20 is 20 and byte 21 is
    // 252.
    QCOMPARE(written.at(2, 20), 20);
    QCOMPARE(written.at(2, 21), 252);
    QCOMPARE(written.at(3, 20), 0);
    Configuration expected = written;
    // A second pass must change nothing, so a configuration already in written form stays as it
    // is.
    QVERIFY(WriteForm(written) == expected);
}

QTEST_APPLESS_MAIN(TestConfigChecks)
#include "tst_configchecks.moc"
