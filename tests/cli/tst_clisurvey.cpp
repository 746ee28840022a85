// qz4t-cli survey and sheet, end to end: the real program against the simulated radio network
// (three distant modems at different addresses, bands and delays), the refusals that send
// nothing, Ctrl+C between targets, and the sheet's PDF read back with pdftotext.

#include "CliRun.h"
#include "cli/CliFiles.h"
#include "core/files/ConfigDocument.h"
#include "core/files/ConfigSheet.h"
#include "core/model/ChannelTable.h"

#include <QtTest>

#include <csignal>

using namespace qz4t;

namespace {

// The modems differ in address, band and delay so that mixed-up answers show. All are in system 1,
// so a survey of another system finds none. `--simulator` must stay first: one test takes just
// that element to get a local modem without the network.
const QStringList kNetwork{"--simulator", "--simulator-distant=address=2,system=1",
                           "--simulator-distant=address=5,system=1,band=7,delay=400",
                           "--simulator-distant=address=9,system=1,band=1,delay=50"};

// A session factory that fails the test when called: nothing may be sent.
std::unique_ptr<ModemSession> NoSession(const LinkTarget&, std::ostream&, std::string& message) {
    // The caller gets a message and a null session, so the command can end by itself after the
    // failure is recorded.
    message = "a session was opened";
    // QFAIL contains a plain `return;`, which does not compile in a function that returns a value,
    // so it sits in a lambda that is called at once.
    [] { QFAIL("a session was opened"); }();
    return nullptr;
}

// The text of a PDF, as pdftotext lays it out; empty when pdftotext is missing.
QString PdfText(const QString& path) {
    QProcess pdftotext;
    // `-layout` keeps the cells of one table row on one text line, which RowWords relies on; the
    // final "-" sends the text to standard output.
    pdftotext.start(QStringLiteral("pdftotext"), {"-layout", path, "-"});
    // waitForFinished also returns false if the program could not be started, so a missing tool, a
    // timeout of 10 seconds and an error exit all give an empty text.
    if (!pdftotext.waitForFinished(10000) || pdftotext.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The words of the line that begins with "Channel N" after the heading `table`.
QStringList RowWords(const QString& text, const QString& table, int channel) {
    // Finds where the table starts, since both tables have a row for the same channel and the
    // search for the row must begin after the right heading. `table` goes into the pattern
    // unescaped, so it has to be a plain word.
    const int start = text.indexOf(
        QRegularExpression(QStringLiteral("^%1$").arg(table), QRegularExpression::MultilineOption));
    // `channel` counts from 0 and the sheet from 1: channel 4 looks for "Channel 5".
    const QRegularExpression row(QStringLiteral("^\\s*Channel %1\\s+(.*)$").arg(channel + 1),
                                 QRegularExpression::MultilineOption);
    // If the heading is missing the search starts at the top of the text. No matching row gives an
    // empty list, which fails the caller's comparison.
    const QRegularExpressionMatch match = row.match(text, start < 0 ? 0 : start);
    // Runs of spaces from the layout are dropped, so a row can be compared cell by cell as long as
    // each cell is one word.
    return match.hasMatch() ? match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                            : QStringList();
}

} // namespace

// Uses two ways to run a command: RunProgram starts the real program with `dir_` as its folder and
// talks to the simulated network, while RunCommand with NoSession stays in this process and fails
// the test if a session is opened. The first shows results, the second shows that a refusal comes
// before any traffic.
class TestCliSurvey : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

private slots:
    void findsTheModemsOnTheAir() {
        const CliRun run = RunProgram(QStringList{"survey", "--system", "1", "--targets", "2,4-5,9",
                                                  "--csv", "--save", path("found")} +
                                          kNetwork,
                                      dir_.path());
        QVERIFY2(run.code == 0, qPrintable(run.err));
        // CSV lines end with CR LF; skipping empty parts drops the piece after the last one. The 5
        // lines are the header and targets 2, 4, 5 and 9.
        QStringList lines = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("Target,Answered,Band,Model,ReplyMs"));
        QVERIFY2(lines[1].startsWith(QStringLiteral("2,yes,3,VX44 - VM44  (430-450 MHz),")),
                 qPrintable(lines[1]));
        // No modem has address 4. The target keeps its row, with the later columns empty, so a gap
        // in the survey stays visible.
        QCOMPARE(lines[2], QStringLiteral("4,no,,,"));
        QVERIFY(lines[3].startsWith(QStringLiteral("5,yes,7,VX43 - VM43  (436 MHz),")));
        QVERIFY(lines[4].startsWith(QStringLiteral("9,yes,1,")));
        // The reply time follows the path's delay (one hop of 400 ms for target 5).
        QVERIFY(lines[3].section(QLatin1Char(','), 4).toInt() >= 400);
        // The summary goes to standard error, so standard output stays plain CSV.
        QCOMPARE(run.err, QStringLiteral("3 of 4 targets answered\n"));

        // One file for each target that answered and none for target 4. Addresses are padded to
        // three digits, so sorting by name is also sorting by address.
        QCOMPARE(QDir(path("found")).entryList(QDir::Files),
                 (QStringList{"target-002.rmn", "target-005.rmn", "target-009.rmn"}));
        const LoadedDocument five = LoadDocument(path("found/target-005.rmn"), DocumentForm::Rmn);
        QVERIFY(five.parse.ok());
        QCOMPARE(five.parse.config.band, 7);
        // The simulated modem's channels hold its own address.
        QCOMPARE(int(five.parse.config.at(0, ItsAdrField)), 5);
    }

    void noneAnsweredAndJson() {
        // The simulated modems are in system 1 and the survey asks system 2, so even the existing
        // address 2 stays silent. `-q` also suppresses the summary on standard error.
        const CliRun run = RunProgram(
            QStringList{"survey", "--system", "2", "--targets", "2", "--json", "-q"} + kNetwork,
            dir_.path());
        QCOMPARE(run.code, 7);
        QVERIFY(run.out.contains(QStringLiteral("{\"target\": 2, \"answered\": false")));
        QCOMPARE(run.err, QString());
    }

    // Bad input: a clear error and nothing sent.
    void refusedBeforeAnythingIsSent_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        // Has the required `--system`, so each row built on it fails for its own reason and not
        // for a missing option.
        const QStringList base{"survey", "--system", "1"};
        QTest::newRow("0") << base + QStringList{"--targets", "0"} << 3
                           << "--targets 0: Incorrect parameter, allowed value: number from 1 "
                              "to 255";
        QTest::newRow("256") << base + QStringList{"--targets", "256"} << 3
                             << "number from 1 to 255";
        // In this table code 3 stands for a value or path that cannot be used, and code 2 for
        // options that are missing, unknown or in conflict.
        QTest::newRow("5-3") << base + QStringList{"--targets", "5-3"} << 3
                             << "runs from the lower";
        QTest::newRow("x") << base + QStringList{"--targets", "x"} << 3 << "Incorrect target list";
        // The empty entry between the two commas must be refused, not skipped.
        QTest::newRow("digi") << base + QStringList{"--targets", "1", "--digi", "5,,7"} << 3
                              << "--digi 5,,7: Incorrect parameter";
        QTest::newRow("system") << QStringList{"survey", "--system", "64", "--targets", "1"} << 3
                                << "number from 0 to 63";
        QTest::newRow("pwsavoff") << base + QStringList{"--targets", "1", "--pwsavoff", "241"} << 3
                                  << "number from 0 to 240";
        QTest::newRow("attempts 0")
            << base + QStringList{"--targets", "1", "--attempts", "0"} << 3 << "from 1 to 5";
        QTest::newRow("attempts 6")
            << base + QStringList{"--targets", "1", "--attempts", "6"} << 3 << "from 1 to 5";
        QTest::newRow("no targets") << base << 2 << "--targets LIST";
        QTest::newRow("no system") << QStringList{"survey", "--targets", "1"} << 2 << "--system S";
        QTest::newRow("json and csv") << base + QStringList{"--targets", "1", "--json", "--csv"}
                                      << 2 << "one of --json and --csv";
        QTest::newRow("remote") << base + QStringList{"--targets", "1", "--remote", "2"} << 2
                                << "unknown option --remote";
        // From here on the rows are about output paths: they must be tested before the survey, or
        // its results would be lost after minutes on the air.
        QTest::newRow("output folder missing")
            << base + QStringList{"--targets", "1", "-o", "/nonexistent/x.csv"} << 3
            << "cannot be written";
        QTest::newRow("output a folder")
            << base + QStringList{"--targets", "1", "-o", "/tmp"} << 3 << "/tmp";
        // `/dev/null` exists but is no folder, so a check for existence alone would not be enough.
        QTest::newRow("save onto a file")
            << base + QStringList{"--targets", "1", "--save", "/dev/null"} << 3
            << "not a folder that can be written";
    }
    void refusedBeforeAnythingIsSent() {
        QFETCH(QStringList, words);
        QFETCH(int, code);
        QFETCH(QString, error);
        const CliRun run = RunCommand(words, NoSession);
        QCOMPARE(run.code, code);
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
        // Nothing on standard output, so a script that reads it never takes an error for a result.
        QCOMPARE(run.out, QString());
    }

    // Ctrl+C ends the survey after the target under way and still prints what was found.
    void interruptedBetweenTargets() {
        QProcess program;
        program.setWorkingDirectory(dir_.path());
        // A real process, because the signal has to reach the program and not this test. The 39
        // targets, 2 and 3 to 40, keep the survey busy well beyond the moment of the interrupt.
        program.start(QStringLiteral(QZ4T_CLI_PATH),
                      QStringList{"survey", "--system", "1", "--targets", "2,3-40"} + kNetwork);
        QVERIFY(program.waitForStarted());
        QTest::qWait(2000); // target 2 answers, target 3 waits
        ::kill(static_cast<pid_t>(program.processId()), SIGINT);
        // Ten seconds are enough for the target under way but serve as a limit: a program that
        // went on through the whole list would fail here.
        QVERIFY(program.waitForFinished(10000));
        // The program has to catch the signal and end by itself with this code; a process killed
        // by the signal would not return it.
        QCOMPARE(program.exitCode(), 130);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        // Without `--csv` the result is a table; the pattern matches target 2, band 3 and the
        // start of its model.
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("^2 +3 +VX44"),
                                                 QRegularExpression::MultilineOption)),
                 qPrintable(out));
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("(interrupted)")), qPrintable(err));
    }

    // The sheet of a known configuration holds every value as the grid shows it, in the
    // table and the row it belongs to.
    void sheetHoldsEveryValue() {
        Configuration config = DefaultConfiguration(3);
        // The values differ from channel to channel so that a swapped row or column shows: SysCode
        // runs from 10, TarAdr from 100, TimeDtx from 20. `1u << c` sets a different option bit
        // for each channel and PwSavOff grows by 3.
        for (int c = 0; c < kChannelCount; ++c) {
            config.set(c, SysCodeField, std::uint8_t(10 + c));
            config.set(c, TarAdrField, std::uint8_t(100 + c));
            config.set(c, TimeDtxField, std::uint8_t(20 + c));
            config.set(c, ChannelOptions, std::uint8_t(1u << c));
            config.set(c, PwSavOffField, std::uint8_t(c * 3));
        }
        // StoreCell returns an error text, empty on success. Index 4 is Channel 5 on the sheet.
        QVERIFY(StoreCell(config, 4, *FindColumn("RxFreq"), "433.006.25").empty());
        QVERIFY(StoreCell(config, 6, *FindColumn("BaudDte"), "4800").empty());
        QFile file(path("known.rmn"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(RenderDocument(config, DocumentForm::Rmn)));
        // Closed before the program starts, so that the other process reads the whole file and not
        // what was flushed so far.
        file.close();

        const CliRun run = RunProgram(
            {"sheet", path("known.rmn"), "-o", path("known.pdf"), "--notes", "Mast A, roof"},
            dir_.path());
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const QString text = PdfText(path("known.pdf"));
        // A missing pdftotext fails the test with this hint instead of skipping it.
        QVERIFY2(!text.isEmpty(), "pdftotext (poppler-utils) is needed");
        QVERIFY(text.contains(QStringLiteral("known.rmn")));
        QVERIFY(text.contains(QStringLiteral("Band 3: VX44 - VM44")));
        QVERIFY(text.contains(QStringLiteral("Mast A, roof")));
        QVERIFY(text.contains(
            QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d"))));
        // Pairs each table heading with its columns, so the same checks run for both tables.
        for (const auto& [table, columns] :
             {std::pair{QStringLiteral("Basic"), &SheetBasicColumns()},
              std::pair{QStringLiteral("Advanced"), &SheetAdvancedColumns()}}) {
            for (const SheetColumn& column : *columns) {
                QVERIFY2(text.contains(QLatin1String(column.heading)), column.heading);
            }
            for (int c = 0; c < kChannelCount; ++c) {
                QStringList expected;
                for (const SheetColumn& column : *columns) {
                    // The expected words are built in column order, so the comparison below also
                    // catches a right value in the wrong column.
                    expected << QString::fromStdString(SheetCellText(config, c, column));
                }
                QCOMPARE(RowWords(text, table, c), expected);
            }
        }
    }

    void sheetOfTheModemAndItsRefusals() {
        const CliRun html =
            RunProgram(QStringList{"sheet", "modem"} + kNetwork.mid(0, 1), dir_.path());
        QVERIFY2(html.code == 0, qPrintable(html.err));
        QVERIFY(html.out.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QVERIFY(html.out.contains(QStringLiteral("Read from COM 1")));

        // The same source read over the air: the sheet has to name the system and target, not just
        // the local port.
        const CliRun remote = RunProgram(QStringList{"sheet", "modem", "--remote", "9", "--system",
                                                     "1", "-o", path("nine.html")} +
                                             kNetwork,
                                         dir_.path());
        QVERIFY2(remote.code == 0, qPrintable(remote.err));
        QFile nine(path("nine.html"));
        QVERIFY(nine.open(QIODevice::ReadOnly));
        QVERIFY(nine.readAll().contains("Read from COM 1 (remote system 1, target 9)"));

        // The kind of output is taken from the file name: `.txt` is refused with 2, while a
        // document that does not exist ends with 3.
        QCOMPARE(RunCommand({"sheet", "known.rmn", "-o", "x.txt"}, NoSession).code, 2);
        QCOMPARE(RunCommand({"sheet", path("missing.rmn")}, NoSession).code, 3);
        const CliRun unwritable =
            RunCommand({"sheet", "modem", "-o", "/nonexistent/x.pdf", "--simulator"}, NoSession);
        // The output path is tested before the modem is read: NoSession would fail the test if the
        // command opened a session first.
        QCOMPARE(unwritable.code, 3);
        QVERIFY(unwritable.err.contains(QStringLiteral("cannot be written")));
    }
};

QTEST_GUILESS_MAIN(TestCliSurvey)
#include "tst_clisurvey.moc"
