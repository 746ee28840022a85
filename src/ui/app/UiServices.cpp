#include "ui/app/UiServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

void QtUiServices::beep() {
    QApplication::beep();
}

UiServices::Answer QtUiServices::messageBox(const QString& text, const QString& title, Icon icon,
                                            Buttons buttons, Answer defaultAnswer) {
    QMessageBox box(parent_);
    box.setText(text);
    box.setWindowTitle(title);
    box.setIcon(icon == Icon::Critical      ? QMessageBox::Critical
                : icon == Icon::Information ? QMessageBox::Information
                                            : QMessageBox::NoIcon);
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultAnswer == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    if (buttons == Buttons::RestoreDiscard) {
        // No Escape: what was kept is given up only by the button that says so.
        QPushButton* restore = box.addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
        QPushButton* discard =
            box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
        box.setDefaultButton(defaultAnswer == Answer::No ? discard : restore);
        box.exec();
        return box.clickedButton() == discard ? Answer::No : Answer::Yes;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}

namespace {

const QString kFolderKey = QStringLiteral("files/folder");

// Where a file dialog starts: the folder of the last file chosen in one, else the user's
// documents, else the home folder (never the folder the program happened to be started in).
QString StartFolder() {
    const QString kept = QSettings().value(kFolderKey).toString();
    if (!kept.isEmpty() && QFileInfo(kept).isDir()) {
        return kept;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
        return documents;
    }
    return QDir::homePath();
}

bool IsPattern(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// The pattern in the file-name box, selected, so that typing a name replaces it.
void ShowPattern(QFileDialog& dialog, const QString& pattern) {
    dialog.selectFile(pattern);
    QTimer::singleShot(0, &dialog, [&dialog, pattern] {
        if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            if (edit->text().isEmpty()) {
                edit->setText(pattern);
            }
            edit->selectAll();
        }
    });
}

std::optional<QString> runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                     const QString& pattern, const QString& title = QString()) {
    QFileDialog dialog(parent);
    if (!title.isEmpty()) {
        dialog.setWindowTitle(title);
    }
    dialog.setAcceptMode(mode);
    // Open too takes any name: a file that does not exist yet is reported by the load, and
    // the next Save creates it. The desktop's own open dialogs insist on an existing file, so
    // the open dialog is always Qt's.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, mode == QFileDialog::AcceptOpen);
    // The pattern first, then the JSON and CSV forms of qz4t-cli, which Open also takes.
    const QString json = QStringLiteral("JSON (*.json)");
    const QString csv = QStringLiteral("CSV (*.csv)");
    dialog.setNameFilters({pattern, json, csv});
    dialog.setDefaultSuffix(QString());
    // The save dialog leaves the overwrite question to the caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDirectory(StartFolder());
    ShowPattern(dialog, pattern);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        const QFileInfo chosen(dialog.selectedFiles().constFirst());
        if (!IsPattern(chosen.fileName())) {
            QSettings().setValue(kFolderKey, chosen.absolutePath());
            // A name typed without an extension while the JSON or CSV form is listed is saved
            // in that form.
            const QString filter = dialog.selectedNameFilter();
            if (mode == QFileDialog::AcceptSave && chosen.suffix().isEmpty() &&
                (filter == json || filter == csv)) {
                return chosen.filePath() +
                       (filter == json ? QStringLiteral(".json") : QStringLiteral(".csv"));
            }
            return chosen.filePath();
        }
        // A pattern typed into the file-name box lists the files it matches.
        dialog.setDirectory(chosen.absolutePath());
        dialog.setNameFilter(chosen.fileName());
        ShowPattern(dialog, chosen.fileName());
    }
}

} // namespace

std::optional<QString> QtUiServices::openFileName(const QString& pattern) {
    return runFileDialog(parent_, QFileDialog::AcceptOpen, pattern);
}

std::optional<QString> QtUiServices::openFileNameTitled(const QString& pattern,
                                                        const QString& title) {
    return runFileDialog(parent_, QFileDialog::AcceptOpen, pattern, title);
}

std::optional<QString> QtUiServices::saveFileName(const QString& pattern) {
    return runFileDialog(parent_, QFileDialog::AcceptSave, pattern);
}

bool QtUiServices::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool QtUiServices::openUrlReporting(const QUrl& url, std::function<void()> failedLater) {
    // The desktop's opener is run as a program of its own (never through a shell) and watched:
    // it starts at once, and only its exit tells whether a browser took the address.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        return QDesktopServices::openUrl(url);
    }
    // Without a parent: a browser still open when the utility ends is left to run.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, failedLater](int code, QProcess::ExitStatus status) {
                         if ((status != QProcess::NormalExit || code != 0) && failedLater) {
                             failedLater();
                         }
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failedLater](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             if (failedLater) {
                                 failedLater();
                             }
                             process->deleteLater();
                         }
                     });
    process->start();
    return true;
}
