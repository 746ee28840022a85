// The audit log's lines read back as written, lines that are not records, and the report of
// one row per unit (its latest attempt) as CSV and HTML.

#include "core/provision/AuditLog.h"

#include <QtTest>

using namespace qz4t;

namespace {

// Builds audit records, turns them into log lines and reads them back, then folds records into
// report rows and prints those as CSV and HTML. Sample supplies a record whose exit code and
// verify result follow from its status, and the tests change only the fields they are about.
// AuditLine and ParseAuditLog are checked as a pair, and a line that can't be read must cost
// neither the records before it nor those after it. AuditLineUnit is the shortcut past the parser,
// so its answer is held against the name that was written and the one ParseAuditLine gives.
AuditRecord Sample(const std::string& unit, const std::string& status, int attempt) {
    AuditRecord record;
    record.time = "2026-12-21T18:02:11Z";
    record.unit = unit;
    record.attempt = attempt;
    record.port = 2;
    record.device = "/dev/ttyUSB1";
    record.band = 3;
    record.status = status;
    // Only the exact text "failed" gives exit code 5 and a failed verify; any other status, such
    // as "already-held", counts here as a success.
    record.exit = status == "failed" ? 5 : 0;
    // Quotes and angle brackets in one text need escaping in the log line, in the CSV cell and in
    // the HTML, so every output is tried with the same message.
    record.message = "a \"quoted\" <message>";
    record.written = "rMnFoRmAt31";
    record.verify = status == "failed" ? "failed" : "passed";
    return record;
}

} // namespace

class TestAuditLog : public QObject {
    Q_OBJECT
private slots:
    void linesReadBackAsWritten();
    void linesThatAreNotRecordsAreNamed();
    void reportHasOneRowPerUnitItsLatestAttempt();
    void unitOfALineWithoutParsingIt();
};

// One record carries differences and no link test, the other a link test and no differences, so
// both optional parts are read back present and absent.
void TestAuditLog::linesReadBackAsWritten() {
    AuditRecord failed = Sample("north, pump", "failed", 2);
    failed.before = "rMnFoRmAt32";
    // The last text of a difference is the value read from the device. Channel -1 marks one that
    // belongs to no channel, such as the band, and the sign has to survive the line.
    failed.differences = {{1, "ItsAdr", "11", "12"}, {-1, "band", "3", "4"}};
    AuditRecord tested = Sample("south", "verified", 1);
    // Two of three came back, so a third is lost: 100.0 / 3 has no finite decimal form, which is
    // why it is compared by its printed text further down.
    tested.linkTest = AuditLinkTest{2, 3, 2, 100.0 / 3, 412};
    // The first line ends in a line feed and the second in carriage return and line feed; the
    // parser has to take both endings in one log.
    const std::string text = AuditLine(failed) + "\n" + AuditLine(tested) + "\r\n";
    QCOMPARE(text.find('\n'), AuditLine(failed).size()); // one line each
    const AuditLogParse parse = ParseAuditLog(text);
    QVERIFY(parse.errors.empty());
    QCOMPARE(parse.records.size(), std::size_t(2));
    const AuditRecord& a = parse.records[0];
    QCOMPARE(a.unit, failed.unit);
    QCOMPARE(a.attempt, 2);
    QCOMPARE(a.port, 2);
    QCOMPARE(a.device, failed.device);
    QCOMPARE(a.status, failed.status);
    QCOMPARE(a.exit, 5);
    QCOMPARE(a.message, failed.message);
    QCOMPARE(a.before, failed.before);
    QCOMPARE(a.differences.size(), std::size_t(2));
    QCOMPARE(a.differences[0].column, std::string("ItsAdr"));
    QCOMPARE(a.differences[0].read, std::string("12"));
    QCOMPARE(a.differences[1].channel, -1);
    QVERIFY(!a.linkTest);
    QVERIFY(!a.done());
    const AuditRecord& b = parse.records[1];
    QVERIFY(b.done());
    QVERIFY(b.linkTest);
    QCOMPARE(b.linkTest->target, 2);
    QCOMPARE(b.linkTest->echoed, 2LL);
    // PercentNumber prints one decimal, so 33.333... becomes "33.3" and the check doesn't hang on
    // the last digits of a double.
    QCOMPARE(PercentNumber(b.linkTest->lostPercent), std::string("33.3"));
    // A missing round trip time would turn into 0 here and fail the comparison with 412.
    QCOMPARE(b.linkTest->roundTripMs.value_or(0), 412LL);
}

void TestAuditLog::linesThatAreNotRecordsAreNamed() {
    const std::string text = AuditLine(Sample("a", "verified", 1)) + "\n\n{\"unit\": \"b\"" +
                             "\n[1]\n" + AuditLine(Sample("c", "verified", 1)) + "\n";
    const AuditLogParse parse = ParseAuditLog(text);
    QCOMPARE(parse.records.size(), std::size_t(2));
    QCOMPARE(parse.errors.size(), std::size_t(2));
    QVERIFY(QString::fromStdString(parse.errors[0]).startsWith("line 3: "));
    QCOMPARE(parse.errors[1], std::string("line 4: not a record of a unit"));
}

void TestAuditLog::reportHasOneRowPerUnitItsLatestAttempt() {
    const std::vector<AuditRecord> records{Sample("b", "failed", 1), Sample("a", "verified", 1),
                                           Sample("b", "verified", 2),
                                           Sample("c", "already-held", 1)};
    const std::vector<ReportRow> rows = ReportRows(records);
    QCOMPARE(rows.size(), std::size_t(3));
    // Unit b keeps the place of its first record, ahead of a, although the attempt that is shown
    // comes later in the list.
    QCOMPARE(rows[0].last.unit, std::string("b"));
    QCOMPARE(rows[0].last.status, std::string("verified"));
    QCOMPARE(rows[0].attempts, 2);
    const QStringList csv = QString::fromStdString(ReportCsv(rows)).split("\r\n");
    QCOMPARE(csv.size(), 5); // header, three rows, the empty rest
    QCOMPARE(csv[0], QString("Unit,Status,Verify,Time,Port,Device,Band,Attempts,Link test sent,"
                             "Link test lost %,Round trip ms,Message,Configuration"));
    // The three empty cells after the attempts are the link test, which this record doesn't have.
    // The message is quoted and its inner quotes doubled.
    QCOMPARE(csv[1], QString("b,verified,passed,2026-12-21T18:02:11Z,2,/dev/ttyUSB1,3,2,,,,"
                             "\"a \"\"quoted\"\" <message>\",rMnFoRmAt31"));
    const QString html = QString::fromStdString(ReportHtml(rows, "Network <A>"));
    QVERIFY(html.contains("<h1>Network &lt;A&gt;</h1>"));
    // One table row for the header and one for each of the three units.
    QCOMPARE(html.count("<tr>"), 4);
    QVERIFY(html.contains("<td>a &quot;quoted&quot; &lt;message&gt;</td>"));
    QVERIFY(html.contains("<p>3 units</p>"));
}

// The unit of a line as the writer writes it, read without parsing the line; any other form,
// or a name with escapes, is left to the parser.
void TestAuditLog::unitOfALineWithoutParsingIt() {
    AuditRecord record;
    record.time = "2026-12-21T18:02:11Z";
    for (const std::string name : {"pump-north", "a, b", "\"quoted\"", "back\\slash", "é"}) {
        record.unit = name;
        const std::string line = AuditLine(record);
        const std::optional<std::string> unit = AuditLineUnit(line);
        // Quotes and backslashes have to be escaped in JSON, so those names must give no answer. A
        // comma or a letter outside ASCII stands in the line as it is and can be read directly.
        const bool plain = name.find_first_of("\"\\") == std::string::npos;
        QCOMPARE(unit.has_value(), plain);
        if (plain) {
            QCOMPARE(*unit, name);
        }
        // The full parser must return every name, also the two the shortcut leaves to it.
        QCOMPARE(ParseAuditLine(line).record->unit, name);
    }
    // The writer puts the time before the unit; the other order is valid JSON but not its form, so
    // there is no answer.
    QVERIFY(!AuditLineUnit("{\"unit\": \"north\", \"time\": \"x\"}"));
    QVERIFY(!AuditLineUnit("{\"time\": \"x\", \"unit\": \"\"}"));
    QVERIFY(!AuditLineUnit("not json"));
    // A quote escaped in the time would shift where the unit seems to stand.
    QVERIFY(!AuditLineUnit("{\"time\": \"a\\\", \"unit\": \"evil\", \"unit\": \"x\"}"));
}

// No application object is created, as these tests need neither an event loop nor a window.
QTEST_APPLESS_MAIN(TestAuditLog)
#include "tst_auditlog.moc"
