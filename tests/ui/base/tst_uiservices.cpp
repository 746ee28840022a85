// The real file dialogs of UiServices: what names they hand back.

#include "FakeUi.h"
#include "ui/base/UiServices.h"

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Types `name` into the file dialog that is about to open and accepts it; whatever is still
// open a moment later (the dialog refusing the name, or its complaint) is cancelled.
void answerDialogWith(const QString& name) {
    QTimer::singleShot(0, [name] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            const QPointer<QFileDialog> asked(dialog);
            dialog->selectFile(name);
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept() checks the name
            QTimer::singleShot(500, [asked] {
                while (asked) {
                    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    if (modal == nullptr) {
                        break;
                    }
                    modal->reject();
                }
            });
        }
    });
}

// What the file dialog about to open shows: its folder and the text of its file-name box
// (whether that text is selected), read once it is up; then it is answered with `name`.
struct DialogLook {
    QString folder;
    QString nameBox;
    bool selected = false;
    QString filter;
};

void lookAtDialogThenAnswer(DialogLook& look, const QString& name) {
    QTimer::singleShot(50, [&look, name] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        look.folder = dialog->directory().absolutePath();
        look.filter = dialog->selectedNameFilter();
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            look.nameBox = edit->text();
            look.selected = edit->selectedText() == edit->text();
        }
    });
    QTimer::singleShot(100, [name] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // As the user types it over the selected pattern.
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                edit->setText(name);
            }
            static_cast<QDialog*>(dialog)->accept();
        }
    });
}

} // namespace

class UiServicesTest : public QObject {
    Q_OBJECT

private slots:
    // A missing file is the load's to report (and the next Save creates it): the open dialog
    // hands back any name, as the save dialog does.
    void dialogsAcceptANameThatDoesNotExist() {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("new.rmn"));
        QtUiServices ui;
        answerDialogWith(missing);
        QCOMPARE(ui.openFileName(QStringLiteral("*.rmn")), std::optional<QString>(missing));
        answerDialogWith(missing);
        QCOMPARE(ui.saveFileName(QStringLiteral("*.rmn")), std::optional<QString>(missing));
    }

    // The window the dialog came from is active again when it closes, its focus where it was,
    // even when the desktop had made another window active meanwhile.
    void theWindowIsActiveAgainAfterTheDialog() {
        QWidget window;
        auto* box = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QWidget other;
        QTimer::singleShot(50, [&other] {
            other.show();
            other.activateWindow();
        });
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("a.rmn"));
        QTimer::singleShot(150, [chosen] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                dialog->selectFile(chosen);
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        QtUiServices ui(box);
        QCOMPARE(ui.openFileName(QStringLiteral("*.rmn")), std::optional<QString>(chosen));
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QCOMPARE(QApplication::focusWidget(), box);
    }

    // The kept edits' box: its buttons say what they do, Restore is Enter's, and Escape gives
    // nothing up (only Discard does).
    void restoreOrDiscard_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("answer");
        QTest::newRow("Restore") << "Restore" << int(UiServices::Answer::Yes);
        QTest::newRow("Enter") << "" << int(UiServices::Answer::Yes);
        QTest::newRow("Discard") << "Discard" << int(UiServices::Answer::No);
    }
    void restoreOrDiscard() {
        QFETCH(QString, press);
        QFETCH(int, answer);
        QStringList captions;
        bool escapeKept = false;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            for (QAbstractButton* button : box->buttons()) {
                captions << button->text();
            }
            QTest::keyClick(box, Qt::Key_Escape);
            escapeKept = box->isVisible();
            if (press.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == press) {
                    button->click();
                }
            }
        });
        QtUiServices ui;
        const UiServices::Answer given =
            ui.messageBox(QStringLiteral("Bring these edits back?"),
                          QStringLiteral("Unsaved edits"), UiServices::Icon::Information,
                          UiServices::Buttons::RestoreDiscard, UiServices::Answer::Yes);
        QCOMPARE(int(given), answer);
        captions.sort();
        QCOMPARE(captions, (QStringList{QStringLiteral("Discard"), QStringLiteral("Restore")}));
        QVERIFY(escapeKept);
    }

    // A command's own open dialog carries its title.
    void anOpenDialogWithATitleOfItsOwn() {
        QString title;
        QTimer::singleShot(50, [&title] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                title = dialog->windowTitle();
                dialog->reject();
            }
        });
        QtUiServices ui;
        QCOMPARE(
            ui.openFileNameTitled(QStringLiteral("*.rmn"), QStringLiteral("Compare with File")),
            std::nullopt);
        QCOMPARE(title, QStringLiteral("Compare with File"));
    }

    // Both dialogs start with the pattern in the file-name box, selected, in the folder of the
    // file chosen last (in either dialog), not in the current folder.
    void dialogsStartWithThePatternInTheLastFolder() {
        QTemporaryDir first;
        QTemporaryDir second;
        QSettings().setValue(QStringLiteral("files/folder"), first.path());
        QtUiServices ui;
        DialogLook look;
        const QString inSecond = second.filePath(QStringLiteral("b.rmn"));
        lookAtDialogThenAnswer(look, inSecond);
        QCOMPARE(ui.openFileName(QStringLiteral("*.rmn")), std::optional<QString>(inSecond));
        QCOMPARE(look.folder, QDir(first.path()).absolutePath());
        QCOMPARE(look.nameBox, QStringLiteral("*.rmn"));
        QVERIFY(look.selected);

        look = DialogLook();
        lookAtDialogThenAnswer(look, first.filePath(QStringLiteral("c.rmn")));
        QVERIFY(ui.saveFileName(QStringLiteral("*.rmn")).has_value());
        QCOMPARE(look.folder, QDir(second.path()).absolutePath());
        QCOMPARE(look.nameBox, QStringLiteral("*.rmn"));

        // A kept folder that is gone: the dialog starts at home or in the documents.
        QSettings().setValue(QStringLiteral("files/folder"), first.filePath("gone"));
        look = DialogLook();
        lookAtDialogThenAnswer(look, first.filePath(QStringLiteral("d.rmn")));
        QVERIFY(ui.openFileName(QStringLiteral("*.rmn")).has_value());
        QVERIFY(look.folder != QDir::currentPath() || QDir::currentPath() == QDir::homePath());
    }

    // The dialogs also list the JSON and CSV forms; a name typed without an extension while
    // one of them is chosen is saved in that form.
    void theSaveDialogsFormFilterNamesTheForm_data() {
        QTest::addColumn<QString>("filter"); // "" the pattern
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("handed");
        QTest::newRow("pattern") << ""
                                 << "conf"
                                 << "conf";
        QTest::newRow("json") << "JSON (*.json)"
                              << "conf"
                              << "conf.json";
        QTest::newRow("csv") << "CSV (*.csv)"
                             << "conf"
                             << "conf.csv";
        QTest::newRow("an extension typed wins") << "CSV (*.csv)"
                                                 << "conf.rmn"
                                                 << "conf.rmn";
    }
    void theSaveDialogsFormFilterNamesTheForm() {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, handed);
        QTemporaryDir dir;
        QSettings().setValue(QStringLiteral("files/folder"), dir.path());
        QStringList filters;
        QTimer::singleShot(50, [&filters, filter] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                filters = dialog->nameFilters();
                if (!filter.isEmpty()) {
                    dialog->selectNameFilter(filter);
                }
            }
        });
        DialogLook look;
        lookAtDialogThenAnswer(look, typed);
        QtUiServices ui;
        QCOMPARE(ui.saveFileName(QStringLiteral("*.rmn")),
                 std::optional<QString>(dir.filePath(handed)));
        QCOMPARE(filters, (QStringList{"*.rmn", "JSON (*.json)", "CSV (*.csv)"}));
    }

    // Accepting a pattern as the name lists what it matches and asks again.
    void aPatternAsTheNameListsItsFiles() {
        QTemporaryDir dir;
        QSettings().setValue(QStringLiteral("files/folder"), dir.path());
        QtUiServices ui;
        DialogLook first;
        DialogLook second;
        const QString chosen = dir.filePath(QStringLiteral("x.rmn"));
        lookAtDialogThenAnswer(first, QStringLiteral("*.txt"));
        QTimer::singleShot(300, [&second, chosen] { lookAtDialogThenAnswer(second, chosen); });
        QCOMPARE(ui.openFileName(QStringLiteral("*.rmn")), std::optional<QString>(chosen));
        QCOMPARE(second.nameBox, QStringLiteral("*.txt"));
        QCOMPARE(second.filter, QStringLiteral("*.txt"));
        QCOMPARE(second.folder, QDir(dir.path()).absolutePath());
    }

    // An exported sheet or list: its dialog lists its own form only (a JSON filter would give a
    // PDF the name "sheet.json").
    void anExportDialogListsItsOwnFormOnly() {
        QTemporaryDir dir;
        QSettings().setValue(QStringLiteral("files/folder"), dir.path());
        QStringList filters;
        QTimer::singleShot(50, [&filters] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                filters = dialog->nameFilters();
            }
        });
        DialogLook look;
        lookAtDialogThenAnswer(look, QStringLiteral("sheet.pdf"));
        QtUiServices ui;
        QCOMPARE(ui.saveFileName(QStringLiteral("*.pdf")),
                 std::optional<QString>(dir.filePath(QStringLiteral("sheet.pdf"))));
        QCOMPARE(filters, QStringList{"*.pdf"});
        QCOMPARE(look.nameBox, QStringLiteral("*.pdf"));
    }

    // The name of an export: the extension added when none is typed, and a file already there
    // overwritten only when the user says so (No asks for another name, cancel gives up).
    void anExportNameAsksBeforeOverwriting_data() {
        QTest::addColumn<QStringList>("typed");  // the dialog's answers, in turn; "" cancels
        QTest::addColumn<QList<int>>("answers"); // the overwrite boxes' answers (1 Yes, 0 No)
        QTest::addColumn<QString>("chosen");     // "" nothing
        QTest::addColumn<int>("boxes");
        QTest::newRow("new name, extension added")
            << QStringList{"new"} << QList<int>{} << "new.pdf" << 0;
        QTest::newRow("there, overwritten")
            << QStringList{"there"} << QList<int>{1} << "there.pdf" << 1;
        QTest::newRow("there, No, another")
            << QStringList{"there.pdf", "other.pdf"} << QList<int>{0} << "other.pdf" << 1;
        QTest::newRow("there, No, cancelled")
            << QStringList{"there.pdf", ""} << QList<int>{0} << "" << 1;
        QTest::newRow("cancelled") << QStringList{""} << QList<int>{} << "" << 0;
    }
    void anExportNameAsksBeforeOverwriting() {
        QFETCH(QStringList, typed);
        QFETCH(QList<int>, answers);
        QFETCH(QString, chosen);
        QFETCH(int, boxes);
        QTemporaryDir dir;
        QFile there(dir.filePath(QStringLiteral("there.pdf")));
        QVERIFY(there.open(QIODevice::WriteOnly));
        there.close();
        FakeUi ui;
        for (const QString& name : typed) {
            ui.saveAnswers.enqueue(name.isEmpty() ? std::nullopt
                                                  : std::optional<QString>(dir.filePath(name)));
        }
        for (int answer : answers) {
            ui.answers.enqueue(answer != 0 ? UiServices::Answer::Yes : UiServices::Answer::No);
        }
        const std::optional<QString> got =
            ChooseExportName(ui, QStringLiteral("*.pdf"), QStringLiteral(".pdf"));
        QCOMPARE(got,
                 chosen.isEmpty() ? std::nullopt : std::optional<QString>(dir.filePath(chosen)));
        QCOMPARE(ui.boxes.size(), boxes);
        for (const RecordedBox& box : ui.boxes) {
            QCOMPARE(box.text, QStringLiteral("File Already Existing, OVERWRITE ?"));
            QCOMPARE(int(box.defaultAnswer), int(UiServices::Answer::No));
        }
        QCOMPARE(ui.savePatterns.value(0), QStringLiteral("*.pdf"));
    }
};

QTEST_MAIN(UiServicesTest)
#include "tst_uiservices.moc"
