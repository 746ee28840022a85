// Open, Save and Save As through the File menu of the main window, and the loading and
// saving of ".rmn" files behind them.

#include "Controls.h"
#include "FakeUi.h"
#include "LinkFakes.h"
#include "core/files/ConfigFormat.h"
#include "core/model/Defaults.h"
#include "link/files/FileStore.h"
#include "link/files/SettingsFiles.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/FormConversion.h"
#include "ui/base/StatusLine.h"
#include "ui/files/ConfigFiles.h"
#include "ui/files/FileCommands.h"
#include "ui/files/WindowDocument.h"
#include "ui/model/ModelSelection.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Lets a QList of answers travel through QVariant, which is how the "answers" column of
// saveAsRules_data() reaches the test.
Q_DECLARE_METATYPE(UiServices::Answer)

namespace {

// Copies by length rather than up to a terminator, so a NUL inside the text is kept, and the
// result owns its bytes after the string given is gone.
QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A good line: band `band`'s defaults with a few recognisable values, on `port`.
QByteArray GoodLine(int band, int port) {
    // The result has no line end: each test adds "\r\n", "\n" or nothing, as its case needs. A
    // one-digit port gives 427 characters and a two-digit port 428, and several tests count on
    // these lengths.
    qz4t::ChannelTable table;
    qz4t::FillDefaults(table, band);
    table.set(0, qz4t::SysCodeField, 0x4D); // 77
    table.set(7, qz4t::PwSavaField, 0xAB);
    return Bytes(qz4t::BuildConfigLine(table, band, port));
}

// `position1` counts from 1, so 10 changes index 9, the band digit. The line is taken by value, so
// one good line can serve many rows; the position must lie inside it.
QByteArray WithCharAt(QByteArray line, int position1, char ch) {
    line[position1 - 1] = ch;
    return line;
}

// Everything that a failed load must leave alone.
struct Snapshot {
    // The model and what the window shows are both kept: a load could leave the table intact and
    // still redraw the boxes or grey Paste.
    qz4t::ChannelTable table;
    int band;
    int port;
    // The text as it stands in the box, which can differ from the table while an edit has not been
    // taken in.
    QString sysCode0;
    QString rxFreq0;
    bool pasteEnabled;
    bool operator==(const Snapshot& o) const {
        return table == o.table && band == o.band && port == o.port && sysCode0 == o.sysCode0 &&
               rxFreq0 == o.rxFreq0 && pasteEnabled == o.pasteEnabled;
    }
};

// Makes writes to files fail beyond `bytes` (as a full disk does) while it lives.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first because its default action would end the process; ignored, the
    // write just returns an error. Only the soft limit is lowered, so it can be raised again
    // without privileges. The limit covers the whole process, so an object of this class should
    // live only around the save being tested.
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Puts the limit back to the one read in the constructor. The signal stays ignored for the
    // rest of the run.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

} // namespace

// Triggers the real menu actions of a main window while FakeUi supplies the answers of dialogs and
// records the message boxes. Each test method, and each row of a data-driven one, gets a new
// window and a new temporary folder from init(), so no row sees the files or the band of the one
// before. The usual path is to queue the dialog answers, trigger the action, then check the boxes,
// the model, the grid and the file on disk. A new window is on band 3, port 1, with Save disabled,
// and many expected values rest on that.
class FileCommandsTest : public QObject {
    Q_OBJECT

private:
    // Declared before the window that is created with it: members are destroyed in reverse order,
    // so the window goes first.
    FakeUi ui;
    // A handle: the arrow reaches the Form1 window with its grid and status line, the dot reaches
    // the model, the document, the engine and the file code.
    MainWindow form;
    std::unique_ptr<QTemporaryDir> dir;

    ConfigFiles& files() { return form.configFiles(); }
    QString path(const QString& name) const { return dir->filePath(name); }

    // Replaces a file that already exists. A failed check in here returns from this helper only;
    // the calling test is marked as failed but runs on.
    void write(const QString& name, const QByteArray& contents) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }
    // A file that cannot be opened gives "<missing>" rather than an empty array, so it is not
    // mistaken for an empty file in a comparison.
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Take it after the test has set up boxes, buttons and table, and just before the action;
    // compare it with a second one afterwards.
    Snapshot snapshot() {
        return {form.model().table,
                form.model().currentBand,
                form.model().comPort,
                form->grid().SysCode[0]->text(),
                form->grid().RxFreq[0]->text(),
                ctl::paste(*form)->isEnabled()};
    }
    // Counts exact matches of the text; titles and icons are left to the caller.
    int boxesWithText(const QString& text) const {
        int n = 0;
        for (const RecordedBox& box : ui.boxes) {
            n += box.text == text ? 1 : 0;
        }
        return n;
    }
    // The answer has to be queued before the trigger, since the dialog is asked for while
    // trigger() runs. By the time this returns the load is over, so its results can be checked
    // directly.
    void openFile(const QString& name) {
        ui.openAnswers.enqueue(path(name));
        ctl::open(*form)->trigger();
    }

private slots:
    // Runs before each test method and each data row. The queues and patterns are cleared besides
    // reset(), so an answer that one test left unused cannot be picked up by a dialog of the next.
    void init() {
        ui.reset();
        ui.answers.clear();
        ui.openAnswers.clear();
        ui.saveAnswers.clear();
        ui.openPatterns.clear();
        ui.savePatterns.clear();
        form = CreateMainWindow(ui);
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }
    // Runs after a failed test as well. The window goes first, so the folder still exists for as
    // long as the window does.
    void cleanup() {
        form.reset();
        dir.reset();
    }

    void roundTripThroughTheMenu() {
        // An edit not yet taken into the table is saved too.
        form->grid().SysCode[0]->setText(QStringLiteral("77"));
        // Typed without an extension: the name then has ".rmn" added, as the current file name
        // checked below shows.
        ui.saveAnswers.enqueue(path("conf"));
        ctl::saveas(*form)->trigger();
        QCOMPARE(ui.savePatterns, QList<QString>{"*.rmn"});
        QVERIFY(ui.boxes.isEmpty());
        QVERIFY(ctl::save(*form)->isEnabled());
        QCOMPARE(files().CurrentFileName(), path("conf.rmn"));

        const QByteArray saved = read("conf.rmn");
        // 427 is 9 characters of marker, 1 band digit, 1 port digit and 416 hex digits, that is
        // 208 bytes; the 2 are CR and LF.
        QCOMPARE(saved.size(), 427 + 2);
        QVERIFY(saved.startsWith("rMnFoRmAt31"));
        QVERIFY(saved.endsWith("\r\n"));
        // The data starts at index 11 with two digits a byte, so byte 13 of the first channel is
        // at 11 + 26 = 37. The 77 typed in decimal is 4D in hex.
        QCOMPARE(saved.mid(11 + 2 * 13, 2), QByteArray("4D"));
        QCOMPARE(saved,
                 Bytes(qz4t::BuildConfigLine(form.model().table, 3, 1)) + QByteArray("\r\n"));

        // Defaults of another band, then Open brings the file back.
        form.modelSelection().entry(8)->trigger();
        QCOMPARE(form.model().currentBand, 8);
        // Switched off by hand, so that finding it enabled after the load shows that Open did it,
        // not the earlier Save As.
        ctl::save(*form)->setEnabled(false);
        ui.openAnswers.enqueue(path("conf.rmn"));
        ctl::open(*form)->trigger();
        QCOMPARE(ui.openPatterns, QList<QString>{"*.rmn"});
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(form.model().currentBand, 3);
        QVERIFY(form.modelSelection().entry(3)->isChecked());
        // The tick has to leave the entry chosen by hand, not just appear on the loaded one.
        QVERIFY(!form.modelSelection().entry(8)->isChecked());
        QCOMPARE(form->grid().SysCode[0]->text(), QStringLiteral("77"));
        QCOMPARE(form->grid().RxFreq[0]->text(), QStringLiteral("430.000.00"));
        QVERIFY(ctl::save(*form)->isEnabled());

        // Save writes back to the file last opened.
        form->grid().SysCode[0]->setText(QStringLiteral("12"));
        ctl::save(*form)->trigger();
        // 12 is written as 0C: a value below 16 keeps its leading zero, without which the digits
        // after it would shift and the line would be too short.
        QCOMPARE(read("conf.rmn").mid(11 + 2 * 13, 2), QByteArray("0C"));
        QCOMPARE(files().CurrentFileName(), path("conf.rmn"));
    }

    // A value still being typed is taken into the table with its box's own check before the
    // file is written, also while another window is active (a file dialog, another program).
    void editInProgressIsCommittedFirst_data() {
        // An action triggered from code moves no focus, so nothing but the save itself can take
        // the typed value into the table.
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<bool>("otherWindowActive");
        QTest::newRow("Save As") << true << false;
        QTest::newRow("Save As, another window active") << true << true;
        QTest::newRow("Save, another window active") << false << true;
    }
    void editInProgressIsCommittedFirst() {
        QFETCH(bool, saveAs);
        QFETCH(bool, otherWindowActive);
        form->show();
        form->activateWindow();
        // A box has keyboard focus only while its window is the active one, so the checks and key
        // strokes below must wait for that.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QLineEdit* box = form->grid().TimeDtx[0];
        box->setFocus();
        QVERIFY(box->hasFocus());
        // The typed digits replace the selected text; without the selection they would be added to
        // the default value.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("300"));
        // 300 does not fit in a byte, yet it stands as typed for now. It becomes 255 only when the
        // save takes the box in, which the checks at the end rely on.
        QCOMPARE(box->text(), QStringLiteral("300"));
        QWidget other;
        if (otherWindowActive) {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            // With the other window active the box no longer reports focus, so a save that looked
            // only for a focused box would miss this edit.
            QVERIFY(!box->hasFocus());
        }
        // Only the Save As rows use this answer; the Save row gets the same name through
        // setCurrentFileName() below.
        ui.saveAnswers.enqueue(path("conf.rmn"));
        if (saveAs) {
            ctl::saveas(*form)->trigger();
        } else {
            files().setCurrentFileName(path("conf.rmn"));
            // A new window has Save disabled, and triggering a disabled action does nothing.
            ctl::save(*form)->setEnabled(true);
            ctl::save(*form)->trigger();
        }
        // The box is corrected too, so that the window, the table and the file agree on 255.
        QCOMPARE(box->text(), QStringLiteral("255"));
        QCOMPARE(int(form.model().table.at(0, qz4t::TimeDtxField)), 255);
        QCOMPARE(read("conf.rmn"),
                 Bytes(qz4t::BuildConfigLine(form.model().table, 3, 1)) + QByteArray("\r\n"));
    }

    void loadTakesBandPortAndRecords() {
        // Marks channel 4 with values to be found again after the load. They survive only if the
        // load neither takes checksums from the file nor works out new ones.
        form.model().table.set(4, qz4t::ChecksumHigh, 0x55);
        form.model().table.set(4, qz4t::ChecksumLow, 0x66);
        // Only the first line counts; the text after it must neither be refused nor read as data.
        write("port12.rmn", GoodLine(8, 12) + "\r\nanything after the line\r\n");
        openFile("port12.rmn");
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(form.model().currentBand, 8);
        QCOMPARE(form.model().comPort, 12);
        QCOMPARE(int(form.model().table.at(7, qz4t::PwSavaField)), 0xAB);
        // The file holds hex and the grid shows decimal: AB is 171.
        QCOMPARE(form->grid().PwSava[7]->text(), QStringLiteral("171"));
        QCOMPARE(form->grid().RxFreq[0]->text(), QStringLiteral("169.406.25"));
        QCOMPARE(form->grid().TxFreq[5]->text(), QStringLiteral("169.468.75"));
        // The checksums are not recomputed.
        QCOMPARE(int(form.model().table.at(4, qz4t::ChecksumHigh)), 0x55);
        QCOMPARE(int(form.model().table.at(4, qz4t::ChecksumLow)), 0x66);

        // Saved again, the port gives the two-digit line.
        ctl::save(*form)->trigger();
        // Port 12 takes one character more than port 1, hence 428 plus the line end. It also shows
        // that the extra text from the first version of the file is gone, because a save replaces
        // the whole file.
        QCOMPARE(read("port12.rmn").size(), 428 + 2);
        // After the marker, 812 is band 8 followed by port 12: the band has one digit and the
        // length of the line tells how many the port has.
        QVERIFY(read("port12.rmn").startsWith("rMnFoRmAt812"));
    }

    void pasteDisabledOnlyOnABandChange_data() {
        QTest::addColumn<int>("band");
        QTest::addColumn<bool>("pasteAfter");
        // The new window is already on band 3, so this load changes no band and what was copied
        // can still be pasted.
        QTest::newRow("same band") << 3 << true;
        QTest::newRow("band 8") << 8 << false;
        QTest::newRow("hidden band 5") << 5 << false;
    }
    void pasteDisabledOnlyOnABandChange() {
        QFETCH(int, band);
        QFETCH(bool, pasteAfter);
        write("b.rmn", GoodLine(band, 2));
        // Both are enabled by hand first, so that finding them disabled later can only come from
        // the load.
        ctl::paste(*form)->setEnabled(true);
        ctl::paste_to_all(*form)->setEnabled(true);
        // After a modem has been read the model entries stay greyed; the tick still follows.
        form.modelSelection().DisableModelMenu();
        openFile("b.rmn");
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(form.model().currentBand, band);
        QCOMPARE(ctl::paste(*form)->isEnabled(), pasteAfter);
        QCOMPARE(ctl::paste_to_all(*form)->isEnabled(), pasteAfter);
        // Goes through all eight entries, so that a tick left on the old band, a second tick or an
        // entry enabled again by the load is noticed.
        for (int b = 1; b <= 8; ++b) {
            QCOMPARE(form.modelSelection().entry(b)->isChecked(), b == band);
            QVERIFY(!form.modelSelection().entry(b)->isEnabled());
        }
    }

    void badFilesChangeNothing_data() {
        QTest::addColumn<QByteArray>("contents"); // "<none>": no such file
        QTest::addColumn<QString>("text");        // empty: the system's description
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("errMsg");
        // Save starts disabled here, so true means that Open enabled it before the reading failed.
        // A bad format or band leaves it disabled; a file that is empty, blank or missing leaves
        // it enabled.
        QTest::addColumn<bool>("saveAfter");

        const QByteArray good = GoodLine(3, 1);
        const QString format = QStringLiteral("Bad data file format");
        const QString formatTitle = QStringLiteral("Data File Error");
        const QString band = QStringLiteral("Band not supported");

        // One character below the shorter of the two accepted lengths, 427 and 428.
        QTest::newRow("426 characters") << good.left(426) + "\r\n"
                                        << format << formatTitle << "" << false;
        // A two-digit port gives 428 characters and the added 0 makes 429, one above the longer
        // accepted length.
        QTest::newRow("429 characters") << GoodLine(3, 12) + "0\r\n"
                                        << format << formatTitle << "" << false;
        // Position 427 is the last digit of the line, so the check has to run right to the end,
        // and only capital hex digits pass.
        QTest::newRow("lower-case hex")
            << WithCharAt(good, 427, 'b') << format << formatTitle << "" << false;
        // The marker is compared letter by letter including case; mid(9) keeps everything from the
        // band digit on unchanged.
        QTest::newRow("marker in capitals")
            << "RMNFORMAT" + good.mid(9) << format << formatTitle << "" << false;
        QTest::newRow("comma inside")
            << WithCharAt(good, 200, ',') << format << formatTitle << "" << false;
        // Position 10 is the band digit. The two blanks before the number belong to the expected
        // message.
        QTest::newRow("band 0") << WithCharAt(good, 10, '0') << band << band
                                << "Error: band is  0; not supported in this version" << false;
        QTest::newRow("band 9") << WithCharAt(good, 10, '9') << band << band
                                << "Error: band is  9; not supported in this version" << false;
        // A character that is not a digit counts as band 0, so the message is the same as in the
        // row for band 0.
        QTest::newRow("band a letter")
            << WithCharAt(good, 10, 'x') << band << band
            << "Error: band is  0; not supported in this version" << false;
        QTest::newRow("empty file") << QByteArray() << "Input past end of file"
                                    << "Input past end of file"
                                    << "" << true;
        // A line holding nothing but blanks is treated as no input at all, not as a line in a bad
        // format.
        QTest::newRow("blanks only") << QByteArray("   ") << "Input past end of file"
                                     << "Input past end of file"
                                     << "" << true;
        // The wording for a missing file comes from the system, so text and title are left empty
        // and the test checks only how the two fit together.
        QTest::newRow("missing file") << QByteArray("<none>") << ""
                                      << ""
                                      << "" << true;
    }
    void badFilesChangeNothing() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, errMsg);
        QFETCH(bool, saveAfter);

        if (contents != "<none>") {
            write("bad.rmn", contents);
        }
        ctl::paste(*form)->setEnabled(true);
        // An edit left in the box: a refused load that redrew the grid from the table would wipe
        // it out.
        form->grid().SysCode[0]->setText(QStringLiteral("9"));
        // Cleared so that a message found afterwards comes from this load; rows that expect none
        // would otherwise see an older one.
        form->statusLine().setErrMsg1(QString());
        const Snapshot before = snapshot();

        openFile("bad.rmn");
        QCOMPARE(ui.boxes.size(), 1);
        const RecordedBox box = ui.boxes.first();
        if (text.isEmpty() || text == QLatin1String("Input past end of file")) {
            // The system's own description as the title, and the file named in the text.
            QVERIFY(!box.title.isEmpty());
            if (!title.isEmpty()) {
                QCOMPARE(box.title, title);
            }
            // The expected text is built from the title the box really had, so the check holds
            // whatever wording the system uses.
            QCOMPARE(box.text, FileFailureText(path("bad.rmn"), box.title));
        } else {
            QCOMPARE(box.text, text);
            QCOMPARE(box.title, title);
        }
        QCOMPARE(box.buttons, UiServices::Buttons::Ok);
        QCOMPARE(form->statusLine().errMsg1(), errMsg);
        QCOMPARE(ctl::save(*form)->isEnabled(), saveAfter);
        QVERIFY(snapshot() == before);
        // The refused file becomes the current name even so, and a later Save writes there.
        QCOMPARE(files().CurrentFileName(), path("bad.rmn"));
    }

    // A refused file is the one a Save writes, but the document's file stays the one opened
    // before until that Save: the label, the sheet and the kept edits name it meanwhile.
    void refusedFileIsNotTheDocumentsUntilSaved() {
        // Found by its object name; without the check a renamed label would crash the test at the
        // first text().
        auto* label = Control<QLabel>(form.get(), QStringLiteral("documentState"));
        QVERIFY(label);
        write("site-a.rmn", GoodLine(5, 2));
        openFile("site-a.rmn");
        QCOMPARE(label->text(), QStringLiteral("site-a.rmn"));
        write("empty.rmn", QByteArray()); // refused, "&Save" left enabled
        openFile("empty.rmn");
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(files().CurrentFileName(), path("empty.rmn"));
        // Two names are kept: the one Save will write to has moved on, while the document still
        // belongs to the file its contents came from.
        QCOMPARE(form.document().fileName(), path("site-a.rmn"));
        QCOMPARE(label->text(), QStringLiteral("site-a.rmn"));
        QVERIFY(!form.document().modified());

        ctl::save(*form)->trigger();
        // Twelve characters are the marker, band 5, port 2 and the first digit of the data, so
        // what was saved is the content of the first file.
        QVERIFY(read("empty.rmn").startsWith(GoodLine(5, 2).left(12))); // band 5, COM 2
        QCOMPARE(form.document().fileName(), path("empty.rmn"));
        QCOMPARE(label->text(), QStringLiteral("empty.rmn"));
    }

    void openExtensionRule_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("capitals") << "CONF.RMN" << true;
        QTest::newRow("mixed case") << "conf.RmN" << true;
        // Only the name can decide these rows, since the test gives every file the same good
        // contents.
        QTest::newRow("other extension") << "conf.txt" << false;
        QTest::newRow("no extension") << "rmn" << false;
        // Only what follows the last dot counts, so ".rmn" further inside the name does not help.
        QTest::newRow("extension inside the name") << "conf.rmn.bak" << false;
    }
    void openExtensionRule() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        write(name, GoodLine(7, 3));
        openFile(name);
        // Holds for refused names too: the name is taken over before the extension is judged.
        QCOMPARE(files().CurrentFileName(), path(name));
        if (accepted) {
            QVERIFY(ui.boxes.isEmpty());
            QCOMPARE(form.model().currentBand, 7);
            QVERIFY(ctl::save(*form)->isEnabled());
        } else {
            QCOMPARE(ui.boxes.size(), 1);
            QCOMPARE(ui.boxes[0].text, QStringLiteral("Unknow Extension"));
            QCOMPARE(ui.boxes[0].title, QStringLiteral("File Error"));
            QCOMPARE(ui.boxes[0].icon, UiServices::Icon::Critical);
            QCOMPARE(form.model().currentBand, 3);
            QVERIFY(!ctl::save(*form)->isEnabled()); // keeps its state
        }
    }

    void cancelledDialogsChangeNothing() {
        // No answer is queued, and the fake dialog then counts as cancelled. The pattern counts
        // below show that both dialogs were really asked for.
        ctl::open(*form)->trigger();
        ctl::saveas(*form)->trigger();
        QCOMPARE(ui.openPatterns.size(), 1);
        QCOMPARE(ui.savePatterns.size(), 1);
        QVERIFY(ui.boxes.isEmpty());
        QVERIFY(files().CurrentFileName().isEmpty());
        QVERIFY(!ctl::save(*form)->isEnabled());
        // Not even a temporary file may appear in the folder.
        QVERIFY(QDir(dir->path()).isEmpty());
    }

    void saveAsRules_data() {
        QTest::addColumn<QStringList>("dialogs"); // names typed; "" cancels
        QTest::addColumn<QList<UiServices::Answer>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("written"); // "" when nothing is written

        using A = UiServices::Answer;
        QTest::newRow("Yes keeps the name")
            << QStringList{"old.txt"} << QList<A>{A::Yes} << 1 << "old.txt";
        // No leads back to the dialog rather than ending the command; typing the same name again
        // asks the same question again, hence two questions.
        QTest::newRow("No brings the dialog back")
            << QStringList{"old.txt", "old.txt"} << QList<A>{A::No, A::Yes} << 2 << "old.txt";
        QTest::newRow("No, then a new name")
            << QStringList{"old.txt", "fresh"} << QList<A>{A::No} << 1 << "fresh.rmn";
        QTest::newRow("No, then cancel")
            << QStringList{"old.txt", ""} << QList<A>{A::No} << 1 << "";
        // The question depends on the name as typed. "old" does not exist, so nothing is asked,
        // although the name becomes "old.rmn" and that file is replaced.
        QTest::newRow("existing appended name, no question")
            << QStringList{"old"} << QList<A>{} << 0 << "old.rmn";
        QTest::newRow("extension in capitals kept")
            << QStringList{"new.RMN"} << QList<A>{} << 0 << "new.RMN";
        // An extension other than ".rmn" is kept as part of a new name and ".rmn" is added after
        // it; only an existing file confirmed with Yes keeps its foreign extension.
        QTest::newRow("other extension gets .rmn")
            << QStringList{"new.cfg"} << QList<A>{} << 0 << "new.cfg.rmn";
    }
    void saveAsRules() {
        QFETCH(QStringList, dialogs);
        QFETCH(QList<UiServices::Answer>, answers);
        QFETCH(int, questions);
        QFETCH(QString, written);

        write("old.txt", "previous");
        write("old.rmn", "previous");
        const QStringList before = QDir(dir->path()).entryList(QDir::Files);
        // A name that no row can produce, so that a cancelled Save As can be told from one that
        // changed the name.
        files().setCurrentFileName(QStringLiteral("earlier.rmn"));
        for (const QString& name : dialogs) {
            // An optional without a value stands for Cancel; an empty path would be a different
            // answer.
            ui.saveAnswers.enqueue(name.isEmpty() ? std::optional<QString>() : path(name));
        }
        for (UiServices::Answer a : answers) {
            ui.answers.enqueue(a);
        }

        ctl::saveas(*form)->trigger();
        // As many dialogs as names: none was left unused and none was asked for beyond the last
        // one.
        QCOMPARE(ui.savePatterns.size(), dialogs.size());
        QCOMPARE(boxesWithText("File Already Existing, OVERWRITE ?"), questions);
        for (const RecordedBox& box : ui.boxes) {
            QCOMPARE(box.title, QStringLiteral("File Overwrite"));
            QCOMPARE(box.icon, UiServices::Icon::Critical);
            QCOMPARE(box.buttons, UiServices::Buttons::YesNo);
            // The default is No, so pressing Enter without reading does not overwrite.
            QCOMPARE(box.defaultAnswer, UiServices::Answer::No);
        }

        if (written.isEmpty()) {
            // After a cancel the earlier name, the state of Save and the files in the folder are
            // all as before, also when a No came first.
            QCOMPARE(files().CurrentFileName(), QStringLiteral("earlier.rmn"));
            QVERIFY(!ctl::save(*form)->isEnabled());
            QCOMPARE(QDir(dir->path()).entryList(QDir::Files), before);
            QCOMPARE(read("old.txt"), QByteArray("previous"));
            return;
        }
        QCOMPARE(files().CurrentFileName(), path(written));
        QVERIFY(ctl::save(*form)->isEnabled());
        QVERIFY(read(written).startsWith("rMnFoRmAt31"));
        QCOMPARE(read(written).size(), 429);
        for (const QString& other : {QStringLiteral("old.txt"), QStringLiteral("old.rmn")}) {
            if (other != written) {
                QCOMPARE(read(other), QByteArray("previous"));
            }
        }
        // The count grows by one only for a new name, which also shows that no temporary file is
        // left beside the target.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(),
                 before.size() + (before.contains(written) ? 0 : 1));
    }

    void saveAsEnablesSaveAlsoAfterAFailure() {
        write("plain", "previous");
        // "plain" is an ordinary file, so nothing can be created below it and each attempt to save
        // fails.
        ui.saveAnswers.enqueue(path("plain/conf"));
        ctl::saveas(*form)->trigger();
        // One box for each of the three attempts a save makes.
        QCOMPARE(ui.boxes.size(), 3);
        QCOMPARE(files().CurrentFileName(), path("plain/conf.rmn"));
        QVERIFY(ctl::save(*form)->isEnabled());
        QCOMPARE(read("plain"), QByteArray("previous"));
    }

    void busyLinkStopsOpenAndSaveAsButNotSave() {
        write("conf.rmn", "previous");
        files().setCurrentFileName(path("conf.rmn"));
        ctl::save(*form)->setEnabled(true);
        // Keeps the engine occupied until the end of this method, so the link counts as busy for
        // every action below.
        EngineHold busy(form.engine());
        QVERIFY(busy.held());
        ui.openAnswers.enqueue(path("conf.rmn"));
        ui.saveAnswers.enqueue(path("other"));
        ctl::open(*form)->trigger();
        ctl::saveas(*form)->trigger();
        // The fake records a pattern for each dialog it is asked for, so empty lists mean that the
        // commands stopped before any dialog.
        QVERIFY(ui.openPatterns.isEmpty());
        QVERIFY(ui.savePatterns.isEmpty());
        // The buttons follow the engine; enabling one by hand does not make the link idle.
        ctl::ReadData(*form)->setEnabled(true);
        ctl::WriteData(*form)->setEnabled(true);
        ctl::saveas(*form)->trigger();
        QVERIFY(ui.savePatterns.isEmpty());

        ctl::save(*form)->trigger();
        QVERIFY(read("conf.rmn").startsWith("rMnFoRmAt"));
        // Open and Save As are turned down without a message, and Save reports nothing either.
        QVERIFY(ui.boxes.isEmpty());
    }

    void failedSaveKeepsThePreviousFile_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("disk full") << "full";
        QTest::newRow("a folder in place of the file") << "folder";
        QTest::newRow("parent is a file") << "parent";
        QTest::newRow("no name") << "empty";
        QTest::newRow("a link to a named pipe") << "pipe";
    }
    void failedSaveKeepsThePreviousFile() {
        QFETCH(QString, how);
        const QByteArray previous = GoodLine(7, 4);
        write("conf.rmn", previous);
        QString target = path("conf.rmn");
        if (how == "folder") {
            target = path("folder.rmn");
            // The folder has something inside it, so it cannot simply be removed or replaced to
            // make room for the file.
            QVERIFY(QDir(dir->path()).mkpath("folder.rmn/inside"));
        } else if (how == "parent") {
            // The target lies below a regular file, so neither the file nor a folder for it can be
            // created.
            target = path("conf.rmn/child.rmn");
        } else if (how == "empty") {
            target.clear();
        } else if (how == "pipe") {
            QVERIFY(QDir(dir->path()).mkdir("pipes"));
            // Opening a pipe for writing waits until something reads from it. The save therefore
            // has to see what is behind the link before it opens it, or this row would hang.
            QCOMPARE(::mkfifo(QFile::encodeName(path("pipes/pipe")).constData(), 0600), 0);
            target = path("pipe.rmn");
            QVERIFY(QFile::link(path("pipes/pipe"), target));
        }
        files().setCurrentFileName(target);
        // Decimal 200 is C8 in hex. The value is looked for in the table after the failure and in
        // the file after the save that works.
        form->grid().SysCode[0]->setText(QStringLiteral("200"));
        ctl::SSTab1(*form)->setCurrentIndex(Form1::LinkTestTab);
        ctl::LTSSTab2(*form)->setCurrentIndex(0);
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (how == "full") {
                // 100 bytes are fewer than the 429 of a whole file, so the write breaks off part
                // way. The inner block lifts the limit before the checks and the second save.
                limit = std::make_unique<FileSizeLimit>(100);
            }
            QVERIFY(!files().SaveConfigFile());
        }

        QCOMPARE(ui.boxes.size(), 3);
        for (const RecordedBox& box : ui.boxes) {
            QVERIFY2(box.text.endsWith(".  Protected disk ?"), qPrintable(box.text));
            // The title is the system's description of the failure and the text repeats it with a
            // fixed ending, so the two can be compared without knowing the wording.
            QCOMPARE(box.text, box.title + ".  Protected disk ?");
            QVERIFY(!box.title.isEmpty());
            QCOMPARE(box.buttons, UiServices::Buttons::Ok);
        }
        // The old contents must survive byte for byte, also when the write breaks off part way.
        QCOMPARE(read("conf.rmn"), previous);
        const QStringList kept =
            how == "pipe" ? QStringList{"conf.rmn", "pipe.rmn"} : QStringList{"conf.rmn"};
        // Anything beyond these names would be a temporary file left by one of the three attempts.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), kept);
        if (how == "folder") {
            QVERIFY(QFileInfo(path("folder.rmn/inside")).isDir());
        }
        if (how == "pipe") {
            struct stat info {};
            // stat() follows the link, so this looks at the pipe behind it; the link itself is
            // checked separately. A save must replace neither.
            QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
            QVERIFY(S_ISFIFO(info.st_mode));
            QVERIFY(QFileInfo(target).isSymLink());
        }
        // The name stays after the failure, even an empty one, so the user can try again.
        QCOMPARE(files().CurrentFileName(), target);
        // FormToTable has run.
        QCOMPARE(int(form.model().table.at(0, qz4t::SysCodeField)), 200);

        // The next call has its three attempts again.
        if (how == "full") {
            ui.reset();
            QVERIFY(files().SaveConfigFile());
            QVERIFY(ui.boxes.isEmpty());
            QCOMPARE(read("conf.rmn").mid(11 + 2 * 13, 2), QByteArray("C8"));
        }
    }

    // Files that are not configurations at all. None may block or crash the window, and each
    // leaves the table, the grid and the band alone. Something that is not a file (a folder,
    // a pipe, a device, also behind a link) is refused before it is opened, with CurrentFileName
    // and "&Save" as they were; a regular file takes its usual path (a format failure disables
    // "&Save", a missing or unreadable one keeps the name so that Save creates it). A line
    // ended by LF alone or by nothing is taken as it is: the reader stops at CR, LF or the end.
    void hostileFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text"); // "=system": title and text the same, not empty
        // Whether Open makes the file the current one. It stays false for what is refused before
        // opening, and then the earlier name has to be back.
        QTest::addColumn<bool>("nameTaken");
        QTest::addColumn<bool>("saveAfter");
        QTest::addColumn<bool>("loaded");

        const QString format = QStringLiteral("Bad data file format");
        const QString systemText = QStringLiteral("=system");
        QTest::newRow("named pipe") << "fifo"
                                    << "is a named pipe" << false << false << false;
        QTest::newRow("folder") << "dir"
                                << "is a folder" << false << false << false;
        // /dev/zero gives NUL bytes without end and never a line end, so a reader waiting for one
        // would not stop.
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "is a device" << false << false << false;
        QTest::newRow("dangling link") << "dangling" << systemText << true << true << false;
        QTest::newRow("looping link") << "loop" << systemText << true << true << false;
        QTest::newRow("no read permission") << "noread" << systemText << true << true << false;
        QTest::newRow("empty") << "empty"
                               << "Input past end of file" << true << true << false;
        QTest::newRow("10 MB line") << "long" << format << true << false << false;
        // The file reads as NUL bytes with no line end; reading a whole line into memory first
        // would take 4 GB.
        QTest::newRow("4 GB sparse file") << "sparse" << format << true << false << false;
        QTest::newRow("binary garbage") << "garbage" << format << true << false << false;
        QTest::newRow("NUL bytes in the line") << "nul" << format << true << false << false;
        QTest::newRow("UTF-8 byte-order mark") << "bom" << format << true << false << false;
        QTest::newRow("LF line end") << "lf"
                                     << "" << true << true << true;
        QTest::newRow("no line end") << "noend"
                                     << "" << true << true << true;
    }
    void hostileFiles() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, nameTaken);
        QFETCH(bool, saveAfter);
        QFETCH(bool, loaded);

        const QString name = path("hostile.rmn");
        const QByteArray native = QFile::encodeName(name);
        const QByteArray good = GoodLine(6, 9);
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == "dir") {
            QVERIFY(QDir(dir->path()).mkdir("hostile.rmn"));
        } else if (kind == "zero") {
            QVERIFY(QFile::link("/dev/zero", name));
        } else if (kind == "dangling") {
            QVERIFY(QFile::link(path("nowhere.rmn"), name));
        } else if (kind == "loop") {
            QVERIFY(QFile::link(path("hostile.rmn"), name));
        } else if (kind == "noread") {
            write("hostile.rmn", good + "\r\n");
            QVERIFY(QFile::setPermissions(name, QFileDevice::WriteOwner));
            // Root can read a file whatever its permission bits say, so the row cannot be set up
            // for that user and is skipped. The other rows still run.
            if (QFile(name).open(QIODevice::ReadOnly)) {
                QSKIP("permission bits do not stop this user (root) from reading");
            }
        } else if (kind == "empty") {
            write("hostile.rmn", QByteArray());
        } else if (kind == "long") {
            // The start is a valid marker and band, so only the length can be the reason to refuse
            // it.
            write("hostile.rmn", "rMnFoRmAt3" + QByteArray(10 * 1024 * 1024, '0') + "\r\n");
        } else if (kind == "sparse") {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4 shifted by 30 is 4294967296 and needs 64 bits. Resizing leaves a hole, so on most
            // file systems next to no disk space is used.
            QVERIFY(file.resize(qint64(4) << 30));
        } else if (kind == "garbage") {
            QByteArray bytes(600, '\0');
            for (int i = 0; i < bytes.size(); ++i) {
                // Since 37 is odd, any 256 bytes in a row hold every value once. The first LF is
                // at index 83: 83 * 37 + 11 = 3082, which is 10 modulo 256. The line read is
                // therefore 83 characters long.
                bytes[i] = static_cast<char>((i * 37 + 11) % 256);
            }
            write("hostile.rmn", bytes);
        } else if (kind == "nul") {
            // The length stays 427, so only the NUL is wrong; code that treated the line as a C
            // string would see it end after 99 characters.
            write("hostile.rmn", WithCharAt(good, 100, '\0') + "\r\n");
        } else if (kind == "bom") {
            write("hostile.rmn", "\xEF\xBB\xBF" + good + "\r\n");
        } else if (kind == "lf") {
            write("hostile.rmn", good + "\n");
        } else if (kind == "noend") {
            write("hostile.rmn", good);
        }
        // An earlier name and a disabled Save form the starting state, so both columns tell what
        // the load changed from what it left alone.
        files().setCurrentFileName(path("previous.rmn"));
        ctl::save(*form)->setEnabled(false);
        form->statusLine().setErrMsg1(QString());
        const Snapshot before = snapshot();

        alarm(20); // a blocked open ends the test process instead of hanging it
        openFile("hostile.rmn");
        // Cancels the pending alarm; otherwise it would end the process during a later test.
        alarm(0);

        if (loaded) {
            QVERIFY(ui.boxes.isEmpty());
            QCOMPARE(form.model().currentBand, 6);
            QCOMPARE(form.model().comPort, 9);
        } else {
            QCOMPARE(ui.boxes.size(), 1);
            const RecordedBox box = ui.boxes.first();
            QCOMPARE(box.buttons, UiServices::Buttons::Ok);
            if (text == QLatin1String("=system") ||
                text == QLatin1String("Input past end of file")) {
                QVERIFY(!box.title.isEmpty());
                QCOMPARE(box.text, FileFailureText(name, box.title));
            } else if (text.startsWith("is a ")) {
                QCOMPARE(box.title, QStringLiteral("Data File Error"));
                QCOMPARE(box.text, '"' + QDir::toNativeSeparators(name) + "\" " + text +
                                       ", not a configuration file");
            } else {
                QCOMPARE(box.text, text);
            }
            // Applies to every refused row, whatever the reason.
            QVERIFY(snapshot() == before);
            QCOMPARE(form->statusLine().errMsg1(), QString());
        }
        QCOMPARE(files().CurrentFileName(), nameTaken ? name : path("previous.rmn"));
        QCOMPARE(ctl::save(*form)->isEnabled(), saveAfter);

        // The loader refuses them the same way when it is given the name directly (the link
        // test's restore), without waiting on a pipe.
        if (!nameTaken) {
            ui.reset();
            // Sets the name by hand, which Open did not do for these kinds, so the loader has to
            // make its own check. The box count starts again at zero after the reset.
            files().setCurrentFileName(name);
            alarm(20);
            QVERIFY(!files().LoadConfigFile());
            alarm(0);
            QCOMPARE(ui.boxes.size(), 1);
            QVERIFY(snapshot() == before);
        }
    }

    // A save killed after its temporary file was made leaves that file beside the target;
    // the next save of the same target removes it, and only what is surely such a leftover.
    void saveRemovesItsOwnStaleTemporaryFile() {
        // The first 200 of 427 characters, as a write that broke off would leave them.
        const QByteArray partial = GoodLine(3, 1).left(200);
        const QMap<QString, QByteArray> others = {
            {"conf.rmn.backup", GoodLine(3, 1) + "\r\n"}, // before the cut: a user's copy
            {"conf.rmn.Qw12er", partial},                 // not six letters
            {"conf.rmn.QwErTy", "some notes"},            // not a line of ours
            {"conf.rmn.AbCd", partial},                   // too short a name
            {"other.rmn.AbCdEf", partial},                // another target
        };
        for (auto it = others.begin(); it != others.end(); ++it) {
            write(it.key(), it.value());
        }
        {
            QFile backup(path("conf.rmn.backup"));
            // ReadWrite keeps the contents; WriteOnly alone would empty the file whose contents
            // are compared at the end.
            QVERIFY(backup.open(QIODevice::ReadWrite));
            // One hour old, so it is older than the save cut short below. Its ending has six
            // letters and its text is a full line, so its age is what tells it from a leftover.
            QVERIFY(backup.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                       QFileDevice::FileModificationTime));
        }
        files().setCurrentFileName(path("conf.rmn"));
        // Creates the target while no note exists; the files planted above have to survive this
        // save as well as the next.
        QVERIFY(files().SaveConfigFile());

        // The save that is cut short: its note stays, its temporary file is left.
        SaveNote::begin(QFileInfo(path("conf.rmn")).absoluteFilePath(), GoodLine(3, 1) + "\r\n");
        write("conf.rmn.XyZabc", partial);
        // An empty file counts as a leftover too, since a save can be killed before its first byte
        // is written.
        write("conf.rmn.PqRstu", QByteArray());
        // A link with a fitting six-letter ending: neither the link nor the file it points to may
        // be removed.
        QVERIFY(QFile::link(path("other.rmn.AbCdEf"), path("conf.rmn.LiNkkk")));

        QVERIFY(files().SaveConfigFile());
        // XyZabc and PqRstu are missing from this list on purpose: they are the only two files the
        // save should remove.
        QStringList expected = others.keys();
        expected << "conf.rmn"
                 << "conf.rmn.LiNkkk";
        expected.sort();
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::System, QDir::Name), expected);
        for (auto it = others.begin(); it != others.end(); ++it) {
            QCOMPARE(read(it.key()), it.value());
        }
        QVERIFY(read("conf.rmn").startsWith("rMnFoRmAt"));

        // Without a save cut short, a file of the same shape stays.
        write("conf.rmn.XyZabc", partial);
        QVERIFY(files().SaveConfigFile());
        QVERIFY(QFileInfo::exists(path("conf.rmn.XyZabc")));
    }

    // A process killed while it wrote the settings leaves an empty lock beside them, on which
    // a write of the settings waits some 30 s before Qt takes it for stale. A save does not
    // touch the settings at all: it neither waits nor needs the lock.
    void saveDoesNotWaitOnAStaleSettingsLock() {
        const QString settingsFile = SettingsFiles::settingsFile();
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile).absolutePath()));
        const QString lock = settingsFile + ".lock";
        {
            QFile stale(lock);
            QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        files().setCurrentFileName(path("conf.rmn"));
        QElapsedTimer clock;
        clock.start();
        // If each save waited on the lock, the three would take about 90 s; the limit of 5 s
        // leaves room for a slow disk and still shows a single wait.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(files().SaveConfigFile());
        }
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(ui.boxes.isEmpty());
        QVERIFY(read("conf.rmn").startsWith("rMnFoRmAt"));
        QVERIFY(QFileInfo::exists(lock));
        QVERIFY(!QFileInfo::exists(SaveNote::notePath())); // taken away once the save ended
        // The lock lies outside the temporary folder, so cleanup() does not remove it and later
        // tests would meet it.
        QVERIFY(QFile::remove(lock));
    }

    // Save As writes the settings (the folder, the recent files): an empty lock a killed run
    // left is released at once, not waited on.
    void saveAsDoesNotWaitOnAStaleSettingsLock() {
        const QString settingsFile = QSettings().fileName(); // the application's own
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile).absolutePath()));
        const QString lock = settingsFile + ".lock";
        {
            QFile stale(lock);
            QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // One second old, far less than the 30 s or so after which Qt would take it for stale
            // by itself, so a quick save shows that it was released on purpose.
            QVERIFY(stale.setFileTime(QDateTime::currentDateTime().addSecs(-1),
                                      QFileDevice::FileModificationTime));
        }
        ui.saveAnswers.enqueue(path("kept.rmn"));
        QElapsedTimer clock;
        clock.start();
        ctl::saveas(*form)->trigger();
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(read("kept.rmn").startsWith("rMnFoRmAt"));
        // Gone altogether: the old lock was released and the write of the settings left none of
        // its own.
        QVERIFY(!QFileInfo::exists(lock));
        // A new QSettings object finds the saved path in the list, so the settings really were
        // written in spite of the lock.
        QVERIFY(QSettings().value("files/recent").toStringList().contains(path("kept.rmn")));
    }

    // The link test's own save and load return their outcome; the user's name is back
    // afterwards, also after a failure, and the user's own save and load stay plain ones.
    void linkTestSaveAndLoad() {
        files().setCurrentFileName(path("user.rmn"));
        ctl::SSTab1(*form)->setCurrentIndex(Form1::LinkTestTab);
        ctl::LTSSTab2(*form)->setCurrentIndex(0);
        QVERIFY(files().SaveConfigFile());
        QCOMPARE(files().CurrentFileName(), path("user.rmn"));

        // The table as read from the modem, also what the grid cannot show (a repeat count
        // without Ack), goes into the file.
        form.model().table.set(0, qz4t::ChannelOptions, 0);
        form.model().table.set(0, qz4t::RepeatField, 3);
        // Writes the table as it is. A plain save takes the grid into the table first, which would
        // lose a value the grid cannot show.
        QVERIFY(files().SaveForLinkTest(path("LTtemp.rmn")));
        QCOMPARE(files().CurrentFileName(), path("user.rmn"));
        QCOMPARE(files().SavedFileName(), path("user.rmn"));
        QVERIFY(QFileInfo(path("LTtemp.rmn")).isFile());
        // Byte 23 of the first channel is at 11 + 46 = 57, and the repeat count 3 is written as
        // 03.
        QCOMPARE(read("LTtemp.rmn").mid(11 + 2 * 23, 2), QByteArray("03"));

        // The load works under another name for a while, so the user's name has to be put back on
        // the failing path as well as on the good one.
        QVERIFY(!files().LoadForLinkTest(path("missing.rmn")));
        QCOMPARE(files().CurrentFileName(), path("user.rmn"));
        QVERIFY(files().LoadForLinkTest(path("LTtemp.rmn")));
        QCOMPARE(files().CurrentFileName(), path("user.rmn"));
    }
};

// Builds the application object, then runs each private slot with init() and cleanup() around it.
// The moc output is included after it because the class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_MAIN(FileCommandsTest)
#include "tst_filecommands.moc"
