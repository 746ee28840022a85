// The real file dialogs of UiServices: what names they hand back.

#include "ui/app/UiServices.h"

#include <QDialog>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Types `name` into the file dialog that is about to open and accepts it; whatever is still
// open a moment later (the dialog refusing the name, or its complaint) is cancelled.
void answerDialogWith(const QString& name) {
    QTimer::singleShot(0, [name] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->selectFile(name);
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept() checks the name
        }
    });
    QTimer::singleShot(500, [] {
        while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            modal->reject();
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
};

QTEST_MAIN(UiServicesTest)
#include "tst_uiservices.moc"
