// Files from anywhere: Open and Save As of the JSON and CSV forms of qz4t-cli, the list of
// recent files in the File menu, and a file dropped on the window.

#include "Controls.h"
#include "FakeUi.h"
#include "LinkFakes.h"
#include "ShownTable.h"
#include "core/files/ConfigDocument.h"
#include "core/files/ConfigFormat.h"
#include "core/model/Defaults.h"
#include "ui/base/ChannelGrid.h"
#include "ui/files/ConfigFiles.h"
#include "ui/files/FileCommands.h"
#include "ui/files/RecentFiles.h"
#include "ui/model/ModelSelection.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// The size is passed explicitly, so a zero byte inside the text does not end the copy early. The
// result owns its bytes.
QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}
// Borrows the bytes without copying them: the array must outlive the view and stay unchanged while
// a parser reads it.
std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Band 7's defaults on port 2, channel 1's system code 77.
qz4t::Configuration Band7() {
    qz4t::ChannelTable table;
    qz4t::FillDefaults(table, 7);
    // Rows count from 0, so row 0 is the channel the documents and messages call 1.
    table.set(0, qz4t::SysCodeField, 77);
    return qz4t::ConfigurationFromTable(table, 7, 2);
}

// The form follows the extension of the name alone, so a full path or a bare "f.rmn" serves
// equally. Tests use it both to make input files and to compute the bytes a save must produce.
QByteArray InForm(const qz4t::Configuration& config, const QString& name) {
    switch (ConfigFiles::FormOf(name)) {
    case ConfigFiles::Form::Json:
        return Bytes(qz4t::ToJson(config));
    case ConfigFiles::Form::Csv:
        return Bytes(qz4t::ToCsv(config));
    case ConfigFiles::Form::Rmn:
        break;
    }
    // The Rmn case breaks out of the switch to here, which gives the function a return on every
    // path.
    return Bytes(qz4t::ToRmn(config));
}

// Changes the first match and leaves later ones alone. When the pattern is absent it returns a
// marker instead of the unchanged text; otherwise a change in how the core spells a field would
// hand a valid document to a test that expects a refusal.
QByteArray ReplacedOnce(QByteArray text, const QByteArray& from, const QByteArray& to) {
    const qsizetype at = text.indexOf(from);
    return at < 0 ? QByteArray("<not found>") : text.replace(at, from.size(), to);
}

} // namespace

// Each test gets a new window and a new temporary folder from init(). The window is built on the
// fake ui, which is declared before it and so is destroyed after it. Tests queue the answers a
// file dialog would give, trigger the window's own actions, then check the model, the grid, the
// boxes shown and the list of recent files.
class FileFormsTest : public QObject {
    Q_OBJECT

private:
    FakeUi ui;
    MainWindow form;
    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString& name) const { return dir->filePath(name); }
    // QVERIFY and QCOMPARE return from this helper, not from the test that called it: a failed
    // write is recorded as a failure, but the test runs on.
    void write(const QString& name, const QByteArray& contents) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }
    // The marker keeps a file that cannot be opened apart from one that is empty.
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The answer has to be in the queue before the trigger, because the action asks for its file
    // name while trigger() runs.
    void openFile(const QString& name) {
        ui.openAnswers.enqueue(path(name));
        ctl::open(*form)->trigger();
    }
    // Built from the model and not from the text boxes, so a test that cares about the grid has to
    // check its boxes as well.
    qz4t::Configuration shown() const {
        return qz4t::ConfigurationFromTable(form.model().table, form.model().currentBand,
                                            form.model().comPort);
    }
    // Takes in every action of the menu, so the separator counts as an entry too.
    QStringList recentEntries() const {
        QStringList captions;
        for (QAction* action : ctl::recentFiles(*form)->actions()) {
            captions << action->text();
        }
        return captions;
    }
    // Sends the enter and then the drop straight to the target, even when the enter was refused,
    // so a test can see that the drop alone opens nothing. The mime data lives on the stack;
    // events are processed before it goes out of scope, so that work queued by the drop is done
    // when the caller checks.
    void drop(const QString& name, QWidget* target) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path(name))});
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        entered = enter.isAccepted();
        QCoreApplication::processEvents();
    }
    // The answer to the latest drag enter. init() does not reset it, so it means something only
    // after drop() in the same test.
    bool entered = false;

private slots:
    void init() {
        // The list outlives a window because it is kept in the settings, so it is removed before
        // the new window is made; entries of an earlier test would otherwise show up in its menu.
        QSettings().remove(QStringLiteral("files/recent"));
        ui.reset();
        // A test that stopped early can leave names queued, and the next Open or Save As would
        // take those instead of its own.
        ui.openAnswers.clear();
        ui.saveAnswers.clear();
        form = CreateMainWindow(ui);
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }
    void cleanup() {
        // The window goes first, then the folder, whose destructor deletes the files in it.
        form.reset();
        dir.reset();
    }

    void openTakesTheJsonAndCsvForms_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("json") << "conf.json";
        QTest::newRow("csv") << "conf.csv";
        QTest::newRow("extension in capitals") << "CONF.JSON";
    }
    void openTakesTheJsonAndCsvForms() {
        QFETCH(QString, name);
        write(name, InForm(Band7(), name));
        openFile(name);
        QVERIFY(ui.boxes.isEmpty());
        // The model, the band's menu entry and the grid are checked separately, since each could
        // lag behind the others after an Open.
        QVERIFY(shown() == AsShown(Band7()));
        QVERIFY(form.modelSelection().entry(7)->isChecked());
        QCOMPARE(form->grid().SysCode[0]->text(), QStringLiteral("77"));
        QVERIFY(ctl::save(*form)->isEnabled());
        QCOMPARE(RecentFiles::files(), QStringList{path(name)});
    }

    // A document qz4t-cli refuses is refused with the same lines, in one box, and nothing
    // but Save changes.
    void refusedDocumentsChangeNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("told"); // a part of the box's text

        // Both documents start out valid and get one value changed, so a refusal can have no other
        // cause. Replacing the first ",9600," touches channel 1, which is the channel the message
        // must name.
        const QByteArray json = Bytes(qz4t::ToJson(Band7()));
        const QByteArray csv = Bytes(qz4t::ToCsv(Band7()));
        QTest::newRow("json, a value out of range")
            << "bad.json"
            << ReplacedOnce(json, "\"Channel\": 2, \"SysCode\": 1",
                            "\"Channel\": 2, \"SysCode\": 300")
            << "bad.json: Channel 2, SysCode: Not a whole number from 0 to 255\nbad.json refused, "
               "1 field named above";
        QTest::newRow("csv, a baud rate unknown")
            << "bad.csv" << ReplacedOnce(csv, ",9600,", ",9601,")
            << "bad.csv: Channel 1, BaudDte: Not one of 1200";
        // The extension picks the parser, so contents that are no JSON are refused as JSON and not
        // tried in another form.
        QTest::newRow("not a json document")
            << "bad.json" << QByteArray("rMnFoRmAt3") << "Not a JSON document";
        QTest::newRow("empty csv") << "bad.csv" << QByteArray() << "bad.csv: ";
    }
    void refusedDocumentsChangeNothing() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(QString, told);
        write(name, contents);
        // Save is switched on by hand so that finding it off at the end shows the refused Open did
        // it.
        ctl::save(*form)->setEnabled(true);
        const qz4t::Configuration before = shown();
        const QString sysCode = form->grid().SysCode[0]->text();
        openFile(name);
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].title, QStringLiteral("Data File Error"));
        QVERIFY2(ui.boxes[0].text.contains(told), qPrintable(ui.boxes[0].text));
        QVERIFY(shown() == before);
        QCOMPARE(form->grid().SysCode[0]->text(), sysCode);
        // Band 3 is what the new window started with; the refused documents are for band 7.
        QVERIFY(form.modelSelection().entry(3)->isChecked());
        QVERIFY(!ctl::save(*form)->isEnabled());
        QVERIFY(RecentFiles::files().isEmpty());
    }

    void aBoxNamesAtMostEightFields() {
        QByteArray json = Bytes(qz4t::ToJson(Band7()));
        // This replace changes every match, unlike ReplacedOnce, to get more bad fields than a box
        // will name.
        json.replace("\"TarAdr\": 2", "\"TarAdr\": 2000");
        json.replace("\"Repeat\": 5", "\"Repeat\": 500");
        write("many.json", json);
        openFile("many.json");
        QCOMPARE(ui.boxes.size(), 1);
        const QStringList lines = ui.boxes[0].text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines[8], QStringLiteral("... and 8 more"));
        QCOMPARE(lines[9], QStringLiteral("many.json refused, 16 fields named above"));
    }

    // Save As picks the form by the extension; the file is exactly what the core writes, reads
    // back to the same configuration, and Save keeps the form of the file opened.
    void saveAsWritesEachFormByteExact_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("json") << "out.json"
                              << "out.json";
        QTest::newRow("csv in capitals") << "out.CSV"
                                         << "out.CSV";
        QTest::newRow("rmn") << "out.rmn"
                             << "out.rmn";
        // A name without an extension gets ".rmn" added, so the file to look for differs from the
        // name that was answered.
        QTest::newRow("no extension: rmn") << "out"
                                           << "out.rmn";
    }
    void saveAsWritesEachFormByteExact() {
        QFETCH(QString, name);
        QFETCH(QString, written);
        // Only the text box is changed here. Save As has to take the grid into the model before it
        // writes, which is why the configuration is read after the save and must hold 77.
        form->grid().SysCode[0]->setText(QStringLiteral("77"));
        ui.saveAnswers.enqueue(path(name));
        ctl::saveas(*form)->trigger();
        QVERIFY(ui.boxes.isEmpty());
        const qz4t::Configuration saved = shown();
        QCOMPARE(saved.at(0, qz4t::SysCodeField), 77);
        const QByteArray bytes = read(written);
        QCOMPARE(bytes, InForm(saved, written));
        // Through the core and back, byte for byte.
        const ConfigFiles::Form kind = ConfigFiles::FormOf(written);
        const qz4t::DocumentParse parse =
            kind == ConfigFiles::Form::Json  ? qz4t::FromJson(View(bytes))
            : kind == ConfigFiles::Form::Csv ? qz4t::FromCsv(View(bytes))
                                             : qz4t::FromRmn(View(bytes));
        QVERIFY(parse.ok());
        // Comparing bytes after parsing and writing again catches anything the parser drops or the
        // writer spells differently.
        QCOMPARE(InForm(parse.config, written), bytes);
        QCOMPARE(RecentFiles::files(), QStringList{path(written)});

        // Another band's defaults, then Open brings the file back.
        form.modelSelection().entry(8)->trigger();
        openFile(written);
        QVERIFY(ui.boxes.isEmpty());
        QVERIFY(shown() == saved);
        // Save writes the file opened, in its own form.
        form->grid().SysCode[0]->setText(QStringLiteral("12"));
        // No answer is queued for this save: it must go to the name that was opened, without
        // asking for one.
        ctl::save(*form)->trigger();
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(read(written), InForm(shown(), written));
        QCOMPARE(shown().at(0, qz4t::SysCodeField), 12);
    }

    void recentFilesNewestFirstAndBounded() {
        QVERIFY(!ctl::recentFiles(*form)->isEnabled());
        // Two more than the list holds. With a limit of 8 that makes f1 to f10, and f1 and f2 must
        // have dropped off, leaving f10 down to f3.
        const int files = RecentFiles::kLongest + 2;
        for (int i = 1; i <= files; ++i) {
            qz4t::Configuration config = Band7();
            // Each file carries its own number as channel 1's system code, so the value in the
            // table later tells which file was opened.
            config.set(0, qz4t::SysCodeField, std::uint8_t(i));
            write(QStringLiteral("f%1.rmn").arg(i), InForm(config, QStringLiteral("f.rmn")));
            openFile(QStringLiteral("f%1.rmn").arg(i));
        }
        QVERIFY(ui.boxes.isEmpty());
        QStringList expected;
        for (int i = files; i > files - RecentFiles::kLongest; --i) {
            expected << path(QStringLiteral("f%1.rmn").arg(i));
        }
        QCOMPARE(RecentFiles::files(), expected);
        QVERIFY(ctl::recentFiles(*form)->isEnabled());
        QStringList entries = recentEntries();
        QCOMPARE(entries.size(), RecentFiles::kLongest + 2); // the files, a separator, Clear
        QVERIFY2(entries[0].startsWith(QStringLiteral("&1 f10.rmn")), qPrintable(entries[0]));
        QCOMPARE(entries.last(), QStringLiteral("&Clear list"));

        // Choosing an entry opens it and moves it to the top, once.
        ctl::recentFiles(*form)->actions().at(2)->trigger(); // f8
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(form.model().table.at(0, qz4t::SysCodeField), 8);
        // The order is now f8, f10, f9, f7 and so on: the entry moved up rather than being added a
        // second time.
        QCOMPARE(RecentFiles::files().first(), path("f8.rmn"));
        QCOMPARE(RecentFiles::files().size(), RecentFiles::kLongest);
        QCOMPARE(RecentFiles::files().count(path("f8.rmn")), 1);

        // A failed Open lists nothing; a file that is gone is told as Open tells it and leaves.
        write("f9.rmn", "rMnFoRmAt");
        QVERIFY(QFile::remove(path("f10.rmn")));
        QCOMPARE(RecentFiles::files().at(1), path("f10.rmn"));
        ctl::recentFiles(*form)->actions().at(1)->trigger();
        QCOMPARE(ui.boxes.size(), 1);
        // The expected text is computed for the missing path with the title the box really had, so
        // the wording is not repeated here.
        QCOMPARE(ui.boxes[0].text, FileFailureText(path("f10.rmn"), ui.boxes[0].title));
        QVERIFY(!RecentFiles::files().contains(path("f10.rmn")));
        QCOMPARE(form.model().table.at(0, qz4t::SysCodeField), 8);

        // While an exchange runs an entry does nothing.
        {
            // With f10 gone, entry 1 is f9, whose contents were spoiled above. Opening it would
            // add a second box, so a count that stays at 1 shows nothing was tried. The hold
            // refers to this window's engine and must end with the block, before the window is
            // replaced.
            EngineHold busy(form.engine());
            ctl::recentFiles(*form)->actions().at(1)->trigger();
            QCOMPARE(ui.boxes.size(), 1);
        }

        // The list is the settings': a new window has it.
        const QStringList kept = RecentFiles::files();
        form = CreateMainWindow(ui);
        QCOMPARE(RecentFiles::files(), kept);
        QCOMPARE(recentEntries().size(), kept.size() + 2);
        form->findChild<QAction*>(QStringLiteral("clearRecentFiles"))->trigger();
        QVERIFY(RecentFiles::files().isEmpty());
        // Clearing takes away the separator and the Clear entry too, and the empty menu is
        // disabled again.
        QVERIFY(recentEntries().isEmpty());
        QVERIFY(!ctl::recentFiles(*form)->isEnabled());
    }

    // A dropped file opens with Open's checks and messages, wherever it lands on the window,
    // and only while the link is idle.
    void droppedFileOpensAsOpenDoes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("onATextBox");
        QTest::addColumn<QString>("box"); // "" none
        const QByteArray good = Bytes(qz4t::ToRmn(Band7()));
        QTest::newRow("good file") << "good.rmn" << good << false << "";
        QTest::newRow("good json on a text box")
            << "good.json" << Bytes(qz4t::ToJson(Band7())) << true << "";
        // Cutting the good file to its first 300 bytes leaves a proper start and a missing end.
        // The next row keeps the contents whole, so its extension alone is the cause of the
        // refusal.
        QTest::newRow("bad file") << "bad.rmn" << good.left(300) << false << "Bad data file format";
        QTest::newRow("other extension") << "notes.txt" << good << true << "Unknow Extension";
    }
    void droppedFileOpensAsOpenDoes() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(bool, onATextBox);
        QFETCH(QString, box);
        write(name, contents);
        // A line edit takes dropped text by itself, and a dropped URL can be read as text, so a
        // box is the place where the path could end up typed in. The cast gives both branches one
        // type.
        QWidget* target = onATextBox ? static_cast<QWidget*>(form->grid().SysCode[3]) : form.get();
        const QString sysCode = form->grid().SysCode[3]->text();
        drop(name, target);
        // The enter is accepted in the refused rows as well: the file is judged at the drop, where
        // a box can tell why.
        QVERIFY(entered);
        QCOMPARE(form->grid().SysCode[3]->text() == sysCode, true); // nothing typed into a box
        if (box.isEmpty()) {
            QVERIFY(ui.boxes.isEmpty());
            QVERIFY(shown() == AsShown(Band7()));
            QCOMPARE(form.configFiles().CurrentFileName(), path(name));
        } else {
            QCOMPARE(ui.boxes.size(), 1);
            QCOMPARE(ui.boxes[0].text, box);
            QCOMPARE(form.model().currentBand, 3);
        }
    }

    // The hold is taken before the drop and lasts to the end of the test. The enter must be
    // refused, and the drop that is sent regardless must neither open the file nor show a box.
    void noDropDuringAnExchange() {
        write("good.rmn", Bytes(qz4t::ToRmn(Band7())));
        EngineHold busy(form.engine());
        drop("good.rmn", form.get());
        QVERIFY(!entered);
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(form.model().currentBand, 3);
        QVERIFY(form.configFiles().CurrentFileName().isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(FileFormsTest)
#include "tst_fileforms.moc"
