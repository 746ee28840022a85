// The link test's frame, entry checks, test period, echo judging and loss figures.

#include "core/linktest/LinkTestFrames.h"

#include <QtTest>

#include <climits>
#include <string>

using namespace qz4t;

namespace {

// Passing the size keeps zero bytes, which matters for raw text; the constructor that takes only a
// pointer would stop at the first one.
QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

using Boxes = std::array<std::string, kLinkTestDigiBoxes>;

} // namespace

// A type must be registered here before a test column can hold it. The macro has to stand at
// global scope, and the alias hides the comma in the array type, which would otherwise split the
// macro's argument.
Q_DECLARE_METATYPE(Boxes)

class TestLinkTestFrames : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before addresses() and then runs that test once for each row. The
    // streamed values must match the column types in order, which is why byte strings are wrapped
    // in QByteArray explicitly.
    void addresses_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<Boxes>("digis");
        QTest::addColumn<int>("refused"); // -1 target, 0..7 a digipeater box, 99 none
        QTest::addColumn<int>("targetValue");
        QTest::addColumn<QByteArray>("digipeaters");

        const int none = 99;
        const int target = LinkTestAddresses::kTarget;
        QTest::newRow("target 12") << "12" << Boxes{} << none << 12 << QByteArray();
        QTest::newRow("target 1, leading zeros") << "001" << Boxes{} << none << 1 << QByteArray();
        QTest::newRow("target 255") << "255" << Boxes{} << none << 255 << QByteArray();
        QTest::newRow("target empty") << "" << Boxes{} << target << 0 << QByteArray();
        QTest::newRow("target 0") << "0" << Boxes{} << target << 0 << QByteArray();
        QTest::newRow("target 300") << "300" << Boxes{} << target << 0 << QByteArray();
        // The first value past a byte: cut to eight bits, 256 would become 0, so the range has to
        // be checked before narrowing.
        QTest::newRow("target 256") << "256" << Boxes{} << target << 0 << QByteArray();
        QTest::newRow("target with a blank") << " 5" << Boxes{} << target << 0 << QByteArray();
        QTest::newRow("target with a sign") << "+5" << Boxes{} << target << 0 << QByteArray();
        QTest::newRow("target letter") << "1a" << Boxes{} << target << 0 << QByteArray();
        // Twenty digits exceed even an unsigned 64-bit number, so the check has to refuse the text
        // without letting the value wrap into 1..255.
        QTest::newRow("long run of digits")
            << "99999999999999999999" << Boxes{} << target << 0 << QByteArray();
        // Boxes left out of the braces are empty strings. Empty boxes are skipped without leaving
        // a gap: 5 and 17 become the bytes 05 11.
        QTest::newRow("boxes 0 and 2: n = 2, box order")
            << "12" << Boxes{"5", "", "17"} << none << 12 << QByteArray("\x05\x11");
        QTest::newRow("eight digipeaters")
            << "200" << Boxes{"1", "2", "3", "4", "5", "6", "7", "255"} << none << 200
            << QByteArray("\x01\x02\x03\x04\x05\x06\x07\xFF");
        QTest::newRow("only the last box")
            << "9" << Boxes{"", "", "", "", "", "", "", "8"} << none << 9 << QByteArray("\x08");
        // The refused number is the box's own index, not its place among the filled boxes: "x" is
        // the second filled box but is reported as 3. The target has already been read by then, so
        // 12 is still expected.
        QTest::newRow("digipeater letter in box 3")
            << "12" << Boxes{"5", "", "", "x"} << 3 << 12 << QByteArray();
        QTest::newRow("digipeater 0") << "12" << Boxes{"0"} << 0 << 12 << QByteArray();
        QTest::newRow("first bad box wins")
            << "12" << Boxes{"", "256", "", "0"} << 1 << 12 << QByteArray();
        QTest::newRow("target checked before the boxes")
            << "" << Boxes{"x"} << target << 0 << QByteArray();
    }

    void addresses() {
        QFETCH(QString, target);
        QFETCH(Boxes, digis);
        QFETCH(int, refused);
        QFETCH(int, targetValue);
        QFETCH(QByteArray, digipeaters);
        const LinkTestAddresses checked = CheckLinkTestAddresses(target.toStdString(), digis);
        QCOMPARE(checked.refusedBox.value_or(99), refused);
        // With a refused target there is no address to compare, so the row ends here. A refused
        // digipeater box still goes on to the target comparison but skips the list.
        if (refused == LinkTestAddresses::kTarget) {
            return;
        }
        QCOMPARE(int(checked.target), targetValue);
        if (!checked.refusedBox) {
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(checked.digipeaters.data()),
                                qsizetype(checked.digipeaters.size())),
                     digipeaters);
        }
    }

    // Checks the layout byte by byte: 0x40 plus the system code, the number of addresses, the
    // digipeaters in order, the target last, then the text. In the first frame three header bytes
    // and 41 characters of text make 44.
    void frame() {
        const std::string text = "This is the string which is transmitted\r\n";
        const std::string plain = LinkTestFrame(1, {}, 12, text);
        QCOMPARE(Bytes(plain), QByteArray("\x41\x01\x0C") + Bytes(text));
        QCOMPARE(plain.size(), std::size_t(44));

        // System code 5 gives 0x45, and two digipeaters plus the target give the count 3. The
        // digipeaters 5 and 17 (0x11) come before the target 200 (0xC8).
        const std::string relayed = LinkTestFrame(5, {5, 17}, 200, "ZEF330");
        QCOMPARE(Bytes(relayed), QByteArray("\x45\x03\x05\x11\xC8ZEF330"));

        // System code 63 is the highest a channel holds; the text goes as it stands.
        const std::string raw = std::string("\0\xFF\r", 3);
        QCOMPARE(Bytes(LinkTestFrame(63, {}, 255, raw)),
                 QByteArray("\x7F\x01\xFF", 3) + Bytes(raw));
    }

    // The number suffixes are needed because a streamed value must have exactly its column's type:
    // ULL for the length, LL for the expected period. The remaining columns take plain int.
    void interval_data() {
        QTest::addColumn<qulonglong>("length");
        QTest::addColumn<int>("digis");
        QTest::addColumn<int>("pwSavOff");
        QTest::addColumn<int>("baudRadio");
        QTest::addColumn<qlonglong>("expected");

        // v = 46, a = 15 + floor(54 x 2.78) = 165, r = 330.
        QTest::newRow("initial text, code 2, P 0") << 44ULL << 0 << 0 << 2 << 957LL;
        // a = 15 + floor(54 x 4.17) = 240, q = 250, r = 980, two hops.
        QTest::newRow("code 1, P 10, one digipeater") << 44ULL << 1 << 10 << 1 << 2587LL;
        // a = 15 + floor(54 x 2.09) = 127.
        QTest::newRow("other code") << 44ULL << 0 << 0 << 7 << 881LL;
        // Codes 0 and 7 share one result, so a code without its own character time falls back to
        // 2.09. Against code 2, a drops from 165 to 127, and the period falls by twice that
        // difference: 957 - 881 = 76.
        QTest::newRow("code 0 like other") << 44ULL << 0 << 0 << 0 << 881LL;
        // 150 x 2.78 is exactly 417 (floating point would give 416.99...).
        QTest::newRow("exact character time") << 140ULL << 0 << 0 << 2 << 1693LL;
        // The longest frame (256 characters through eight digipeaters) with the largest
        // power-save time: 70755 ms, past a 16-bit count, still a valid timer period.
        QTest::newRow("longest frame, P 255, code 1") << 267ULL << 8 << 255 << 1 << 70755LL;

        // Lengths no window builds: exact up to the longest timer period, then held there.
        const qlonglong longest = kLinkTestLongestIntervalMs;
        QTest::newRow("no character") << 0ULL << 0 << 0 << 1 << 647LL;
        // Neighbouring lengths pin down the point where the cap takes over. 27830916 still gives
        // the exact 2147483625, while one character more gives the cap, so an early or late switch
        // would fail one of the two rows.
        QTest::newRow("slowest: last length below the cap")
            << 27830916ULL << 8 << 255 << 1 << 2147483625LL;
        QTest::newRow("slowest: first length past the cap")
            << 27830917ULL << 8 << 255 << 1 << longest;
        QTest::newRow("fastest: last length below the cap")
            << 341955898ULL << 0 << 0 << 3 << 2147483643LL;
        QTest::newRow("fastest: first length past the cap")
            << 341955899ULL << 0 << 0 << 3 << longest;
        QTest::newRow("as long as the cap") << 2147483647ULL << 0 << 0 << 3 << longest;
        QTest::newRow("2^56 characters") << (Q_UINT64_C(1) << 56) << 0 << 0 << 3 << longest;
        QTest::newRow("2^56 characters, slowest")
            << (Q_UINT64_C(1) << 56) << 8 << 255 << 1 << longest;
        // Doubling 2^63 in 64 bits already wraps to 0, so the cap must be decided before any
        // product can overflow. A wrapped product could look like an ordinary short period.
        QTest::newRow("2^63 characters") << (Q_UINT64_C(1) << 63) << 0 << 0 << 2 << longest;
        // Merely adding 2 to the length, as v = 46 does for 44 characters, would wrap 2^64 - 1
        // round to 1.
        QTest::newRow("largest length") << ~Q_UINT64_C(0) << 8 << 255 << 1 << longest;
        // One digipeater means two hops, so the hop count is one more than this argument, and
        // INT_MAX + 1 does not fit an int.
        QTest::newRow("largest hop count") << 267ULL << INT_MAX << 255 << 1 << longest;
        QTest::newRow("largest power-save time") << 267ULL << 0 << INT_MAX << 1 << longest;
        QTest::newRow("all largest") << ~Q_UINT64_C(0) << INT_MAX << INT_MAX << 1 << longest;
        // A negative count or time counts as 0.
        QTest::newRow("negative hops and time") << 44ULL << -5 << INT_MIN << 2 << 957LL;
    }

    void interval() {
        QFETCH(qulonglong, length);
        QFETCH(int, digis);
        QFETCH(int, pwSavOff);
        QFETCH(int, baudRadio);
        QFETCH(qlonglong, expected);
        const long long ms = LinkTestIntervalMs(std::size_t(length), digis, pwSavOff, baudRadio);
        QCOMPARE(ms, expected);
        // Applies to every row besides its exact value: the period is at least one millisecond and
        // never passes the cap.
        QVERIFY(ms >= 1 && ms <= kLinkTestLongestIntervalMs);
    }

    void echo_data() {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<qlonglong>("target");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("correct");

        const QByteArray text = "ZEF330";
        QTest::newRow("correct") << QByteArray("\x0CZEF330") << 12LL << text << true;
        // 200 is 0xC8, which is negative where char is signed. The address byte has to be compared
        // as unsigned, or addresses above 127 would never match.
        QTest::newRow("address above 127") << QByteArray("\xC8ZEF330") << 200LL << text << true;
        // The literal is split because a and b are hexadecimal digits: written in one piece, the
        // escape would swallow them.
        QTest::newRow("with CR LF") << QByteArray("\x0C"
                                                  "ab\r\n")
                                    << 12LL << QByteArray("ab\r\n") << true;
        QTest::newRow("nothing") << QByteArray() << 12LL << text << false;
        QTest::newRow("address only") << QByteArray("\x0C") << 12LL << text << false;
        QTest::newRow("other address") << QByteArray("\x0DZEF330") << 12LL << text << false;
        QTest::newRow("one character differs") << QByteArray("\x0CZEF331") << 12LL << text << false;
        QTest::newRow("letter case differs") << QByteArray("\x0Czef330") << 12LL << text << false;
        QTest::newRow("one character more") << QByteArray("\x0CZEF3300") << 12LL << text << false;
        QTest::newRow("one character short") << QByteArray("\x0CZEF33") << 12LL << text << false;
        // The whole received block must be one address and one text, so even a correct echo is
        // refused when a second one follows in the same block.
        QTest::newRow("two echoes at once")
            << QByteArray("\x0CZEF330\x0CZEF330") << 12LL << text << false;
        QTest::newRow("target box emptied: value 0")
            << QByteArray("\x0CZEF330") << 0LL << text << false;
        // 300 is 0x12C, whose low byte is the received 0x2C. The row fails if the target is
        // narrowed to a byte before the comparison.
        QTest::newRow("target value past a byte")
            << QByteArray("\x2CZEF330") << 300LL << text << false;
    }

    void echo() {
        QFETCH(QByteArray, received);
        QFETCH(qlonglong, target);
        QFETCH(QByteArray, text);
        QFETCH(bool, correct);
        const LinkTestEcho judged =
            JudgeEcho(std::string_view(received.constData(), std::size_t(received.size())), target,
                      std::string_view(text.constData(), std::size_t(text.size())));
        QCOMPARE(judged.correct, correct);
        // The returned text is checked only for a correct echo, and must then be the received data
        // without its address byte.
        if (correct) {
            QCOMPARE(QByteArray(judged.text.data(), qsizetype(judged.text.size())), text);
        }
    }

    void statistics() {
        LinkTestStatistics stats;
        // With nothing judged there is no percentage at all, which keeps "no data" ("-") apart
        // from a real loss of 0.0 %.
        QVERIFY(!stats.lostPercent());
        QVERIFY(!stats.recentLostPercent());
        QCOMPARE(PercentText(stats.lostPercent()), std::string("-"));

        // Thirty frames, every third one lost; the round trip is that of the last echo.
        for (int frame = 1; frame <= 30; ++frame) {
            const bool echoed = frame % 3 != 0;
            // A lost frame passes no time. Frame 30 is lost, so the last round trip stays at 100 +
            // 29 = 129, the time of frame 29.
            stats.record(echoed, echoed ? std::optional<long long>(100 + frame) : std::nullopt);
        }
        QCOMPARE(stats.judged(), 30LL);
        QCOMPARE(stats.lost(), 10LL);
        QCOMPARE(PercentText(stats.lostPercent()), std::string("33.3 %"));
        // The last twenty are frames 11..30: 12, 15, ..., 30 lost, seven of them.
        QCOMPARE(PercentText(stats.recentLostPercent()), std::string("35.0 %"));
        // The recent list is bounded, oldest result first: frames 1 to 10 have been pushed out,
        // while judged() and lost() still count all thirty.
        QCOMPARE(stats.recent().size(), LinkTestStatistics::kRecentFrames);
        QCOMPARE(stats.recent().front(), true); // frame 11
        QCOMPARE(stats.recent().back(), false); // frame 30
        QCOMPARE(stats.lastRoundTripMs().value_or(-1), 129LL);

        // An echo without a known time keeps the last round trip.
        stats.record(true);
        QCOMPARE(stats.lastRoundTripMs().value_or(-1), 129LL);

        stats.reset();
        QCOMPARE(stats.judged(), 0LL);
        QVERIFY(stats.recent().empty());
        QVERIFY(!stats.lastRoundTripMs());

        // One echoed frame gives 0.0 %, and after another reset one lost frame gives 100.0 %, so
        // neither total carries over anything from before the reset.
        stats.record(true);
        QCOMPARE(PercentText(stats.lostPercent()), std::string("0.0 %"));
        stats.reset();
        stats.record(false);
        QCOMPARE(PercentText(stats.recentLostPercent()), std::string("100.0 %"));
    }
};

// Runs the tests with a core application object but no GUI. The moc include below is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLinkTestFrames)
#include "tst_linktestframes.moc"
