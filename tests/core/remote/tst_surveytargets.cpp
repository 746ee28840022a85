// The target list of a survey, the CSV cells a spreadsheet opens and the sheet's texts.

#include "core/files/ConfigSheet.h"
#include "core/remote/SurveyTargets.h"

#include <QtTest>

using namespace qz4t;

// Checks the functions that read a survey's target text and those that write its CSV and the
// sheet's link and HTML texts. Each row of targets_data runs through targets(), while the other
// tests compare against strings written out in place. No state passes from one test to the next.
// The declaration lets a std::vector<int> travel in a QVariant, which the "targets" column and
// QFETCH need.
Q_DECLARE_METATYPE(std::vector<int>)

class TestSurveyTargets : public QObject {
    Q_OBJECT
private slots:
    void targets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<int>>("targets"); // empty: refused
        QTest::addColumn<QString>("error");
        std::vector<int> thirty;
        for (int t = 1; t <= 30; ++t) {
            thirty.push_back(t);
        }
        QTest::newRow("range") << "1-30" << thirty << "";
        QTest::newRow("list and range")
            << "5,7,40-45" << std::vector<int>{5, 7, 40, 41, 42, 43, 44, 45} << "";
        QTest::newRow("whole range") << "1-255" << [] {
            std::vector<int> all;
            for (int t = 1; t <= 255; ++t) {
                all.push_back(t);
            }
            return all;
        }() << "";
        // The order typed is kept, so 9 stays ahead of 3. Target 4 is named by the range and again
        // alone, yet appears once.
        QTest::newRow("blanks, repeats once") << " 9 , 3-4,4 " << std::vector<int>{9, 3, 4} << "";
        QTest::newRow("single") << "255" << std::vector<int>{255} << "";
        // For refused rows the last column is a fragment of the message, because targets() looks
        // for it with contains().
        QTest::newRow("0") << "0" << std::vector<int>{} << "number from 1 to 255: \"0\"";
        QTest::newRow("256") << "256" << std::vector<int>{} << "number from 1 to 255: \"256\"";
        QTest::newRow("0 in a range") << "0-3" << std::vector<int>{} << "from 1 to 255";
        QTest::newRow("backwards") << "5-3" << std::vector<int>{} << "runs from the lower";
        QTest::newRow("letter") << "x" << std::vector<int>{} << "Incorrect target list";
        QTest::newRow("empty") << "" << std::vector<int>{} << "Incorrect target list";
        QTest::newRow("empty entry") << "1,,2" << std::vector<int>{} << "Incorrect target list";
        QTest::newRow("trailing comma") << "1," << std::vector<int>{} << "Incorrect target list";
        QTest::newRow("open range") << "3-" << std::vector<int>{} << "Incorrect target list";
        QTest::newRow("sign") << "-3" << std::vector<int>{} << "Incorrect target list";
        QTest::newRow("four digits") << "0001" << std::vector<int>{} << "Incorrect target list";
    }
    void targets() {
        QFETCH(QString, text);
        QFETCH(std::vector<int>, targets);
        QFETCH(QString, error);
        const TargetList list = ParseTargetList(text.toStdString());
        // The expected verdict comes from the expected list: a row without targets must be
        // refused.
        QCOMPARE(list.ok, !targets.empty());
        QCOMPARE(list.targets, targets);
        QVERIFY2(QString::fromStdString(list.error).contains(error), list.error.c_str());
    }

    // The survey's CSV: every target a line, the model's text as a safe cell.
    void surveyCsv() {
        // The second target gave no answer, so its band 0 and reply time -1 become empty cells.
        // The commas stay, which keeps five columns in each line.
        QCOMPARE(SurveyCsv({{2, true, 3, 412}, {3, false, 0, -1}}),
                 std::string("Target,Answered,Band,Model,ReplyMs\r\n"
                             "2,yes,3,VX44 - VM44  (430-450 MHz),412\r\n"
                             "3,no,,,\r\n"));
    }

    void sheetTexts() {
        SheetLink link;
        QCOMPARE(SheetLinkText(link), std::string("Not read from or written to a modem"));
        link.known = true;
        link.port = 2;
        QCOMPARE(SheetLinkText(link), std::string("Read from COM 2"));
        // Up to here the link stood at its defaults for read and remote, which gave "Read from"
        // and no bracket.
        link.read = false;
        link.remote = true;
        link.system = 1;
        link.digipeaters = {5, 17};
        link.target = 9;
        QCOMPARE(SheetLinkText(link),
                 std::string("Written to COM 2 (remote system 1, digipeaters 5,17, target 9)"));
        SheetInfo info;
        info.fileName = "<a&b>.rmn";
        info.notes = "Mast \"A\"";
        const std::string html = SheetHtml(DefaultConfiguration(3), info);
        // The ampersand of the name is escaped once and those of the new entities are left alone;
        // a second pass would give "&amp;lt;".
        QVERIFY(html.find("&lt;a&amp;b&gt;.rmn") != std::string::npos);
        QVERIFY(html.find("Mast &quot;A&quot;") != std::string::npos);
        QVERIFY(html.find("<a&b>") == std::string::npos);
    }
};

QTEST_APPLESS_MAIN(TestSurveyTargets)
#include "tst_surveytargets.moc"
