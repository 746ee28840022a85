// The checks of the remote address dialog's OK button and its digipeater list.

#include "core/remote/RemoteEntries.h"

#include <QtTest>

using namespace qz4t;

// Feeds the four texts of the dialog to CheckRemoteEntries and compares the box it names, its
// message and the digipeater block. The texts are judged in the order system, target, P,
// digipeaters, and the first that fails ends the check. The block collects each accepted
// digipeater as three digits and keeps those that came before a bad entry. check_data supplies the
// cases for check, while messages fixes the wording that check takes from the constants.
class TestRemoteEntries : public QObject {
    Q_OBJECT
private slots:
    void check_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("digi");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("pwSavOff");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("digiBlock");

        // The boxes are passed as int because the failed column is declared as int; check casts
        // the result in the same way.
        const int none = static_cast<int>(RemoteBox::None);
        const int system = static_cast<int>(RemoteBox::System);
        const int target = static_cast<int>(RemoteBox::Target);
        const int pwSavOff = static_cast<int>(RemoteBox::PwSavOff);
        const int digi = static_cast<int>(RemoteBox::Digi);
        // The digipeater text comes second in a row, although it is the last to be checked. Rows
        // that expect no block leave out the last argument.
        const auto row = [](const char* name, const char* s, const char* d, const char* t,
                            const char* p, int failed, const char* block = "") {
            QTest::newRow(name) << s << d << t << p << failed << block;
        };
        row("plain", "1", "", "2", "0", none);
        // Takes the outer limits together: 0 is allowed for the system but not for the target,
        // whose range starts at 1.
        row("system 0, target 255, P 240", "0", "", "255", "240", none);
        row("system 63", "63", "", "1", "0", none);
        row("system 64", "64", "", "1", "0", system);
        row("system empty", "", "", "1", "0", system);
        // Blanks are not trimmed and a sign is not accepted, so only digits count as a number
        // here.
        row("system with blank", " 5", "", "1", "0", system);
        row("system with sign", "+5", "", "1", "0", system);
        row("system leading zeros", "063", "", "1", "0", none);
        row("target 0", "1", "", "0", "0", target);
        row("target 256", "1", "", "256", "0", target);
        row("target empty", "1", "", "", "0", target);
        row("target letter", "1", "", "1a", "0", target);
        row("P empty", "1", "", "2", "", pwSavOff);
        row("P 241", "1", "", "2", "241", pwSavOff);
        // Twenty nines don't fit in 64 bits. The entry has to be refused as too large and must not
        // wrap round to some value within the range.
        row("long row of digits", "1", "", "2", "99999999999999999999", pwSavOff);
        // The checks run in order: the first failing box is the one reported.
        row("system before target", "99", "x", "0", "999", system);
        row("target before P", "1", "x", "0", "999", target);
        row("P before digipeaters", "1", "x", "1", "999", pwSavOff);

        // Each address is filled up to three digits and the commas go, so 5, 17 and 200 become
        // 005, 017 and 200 in one text.
        row("digipeaters 5, 17, 200", "1", "5,17,200", "2", "0", none, "005017200");
        row("digipeater 007", "1", "007", "2", "0", none, "007");
        row("digipeater 255", "1", "255", "2", "0", none, "255");
        row("eight digipeaters", "1", "1,2,3,4,5,6,7,8", "2", "0", none,
            "001002003004005006007008");
        // Eight addresses of three digits and seven commas are 24 + 7 = 31 characters, the longest
        // list without a fault.
        row("eight of three digits (31 characters)", "1", "255,254,253,252,251,250,249,248", "2",
            "0", none, "255254253252251250249248");
        // The ninth address fails the list, but the eight before it are already in the block and
        // stay there.
        row("nine digipeaters", "1", "1,2,3,4,5,6,7,8,9", "2", "0", digi,
            "001002003004005006007008");
        // The comma announces another entry, and an empty entry is a fault. The 5 before it was
        // already accepted.
        row("trailing comma", "1", "5,", "2", "0", digi, "005");
        row("two commas", "1", "5,,17", "2", "0", digi, "005");
        row("leading comma", "1", ",5", "2", "0", digi);
        row("blank after comma", "1", "5, 17", "2", "0", digi, "005");
        // Here the blank belongs to the first entry, so nothing is accepted. In the row above it
        // belongs to the second, and 005 is kept.
        row("blank before comma", "1", "5 ,17", "2", "0", digi);
        // The value would be 5, but an entry may have three digits at most; 007 is accepted above.
        row("four digits", "1", "0005", "2", "0", digi);
        row("0", "1", "0", "2", "0", digi);
        row("000", "1", "000", "2", "0", digi);
        row("256", "1", "17,256", "2", "0", digi, "017");
        row("sign", "1", "-5", "2", "0", digi);
        row("only a comma", "1", ",", "2", "0", digi);
        // Only the comma separates, so this is a single entry with a character that is not a
        // digit.
        row("semicolon", "1", "5;17", "2", "0", digi);
    }

    void check() {
        QFETCH(QString, system);
        QFETCH(QString, digi);
        QFETCH(QString, target);
        QFETCH(QString, pwSavOff);
        QFETCH(int, failed);
        QFETCH(QString, digiBlock);

        const RemoteEntryCheck check = CheckRemoteEntries(
            system.toStdString(), digi.toStdString(), target.toStdString(), pwSavOff.toStdString());
        QCOMPARE(static_cast<int>(check.failed), failed);
        QString message;
        // The target and the digipeaters share one message, as both hold addresses from 1 to 255.
        // Without a failure the expected message stays empty.
        switch (check.failed) {
        case RemoteBox::None:
            break;
        case RemoteBox::System:
            message = QString::fromUtf8(RemoteEntryText::SystemRange.data());
            break;
        case RemoteBox::PwSavOff:
            message = QString::fromUtf8(RemoteEntryText::PwSavOffRange.data());
            break;
        case RemoteBox::Target:
        case RemoteBox::Digi:
            message = QString::fromUtf8(RemoteEntryText::AddressRange.data());
            break;
        }
        QCOMPARE(QString::fromStdString(check.message), message);
        // The list is reached only when the three other boxes are good. After an earlier failure
        // it counts as not checked and the block stays empty, even where the digipeater text is
        // bad too.
        QCOMPARE(check.digiChecked,
                 check.failed == RemoteBox::None || check.failed == RemoteBox::Digi);
        QCOMPARE(QString::fromStdString(check.digiBlock), digiBlock);
    }

    // check compares with the constants themselves and would follow any change to them, so the
    // exact wording is fixed here as literals.
    void messages() {
        QCOMPARE(QString::fromUtf8(RemoteEntryText::SystemRange.data()),
                 QStringLiteral("Incorrect parameter, allowed value: number from 0 to 63"));
        QCOMPARE(QString::fromUtf8(RemoteEntryText::AddressRange.data()),
                 QStringLiteral("Incorrect parameter, allowed value: number from 1 to 255"));
        QCOMPARE(QString::fromUtf8(RemoteEntryText::PwSavOffRange.data()),
                 QStringLiteral("Incorrect parameter, allowed value: number from 0 to 240"));
    }
};

// The checks work on plain texts, so a core application without a GUI is enough to run them.
QTEST_GUILESS_MAIN(TestRemoteEntries)
#include "tst_remoteentries.moc"
