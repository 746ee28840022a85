#include "ui/base/UiServices.h"
#include "link/files/SettingsFiles.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

void QtUiServices::beep() {
    QApplication::beep();
}

QMessageBox* CreateMessageBox(QWidget* parent, const QString& text, const QString& title,
                              UiServices::Icon icon, UiServices::Buttons buttons,
                              UiServices::Answer defaultAnswer) {
    auto* box = new QMessageBox(parent);
    box->setText(text);
    box->setWindowTitle(title);
    box->setIcon(icon == UiServices::Icon::Critical      ? QMessageBox::Critical
                 : icon == UiServices::Icon::Information ? QMessageBox::Information
                                                         : QMessageBox::NoIcon);
    if (buttons == UiServices::Buttons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(defaultAnswer == UiServices::Answer::Yes ? QMessageBox::Yes
                                                                       : QMessageBox::No);
    } else if (buttons == UiServices::Buttons::RestoreDiscard) {
        // No Escape: what was kept is given up only by the button that says so.
        QPushButton* restore = box->addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
        QPushButton* discard =
            box->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
        box->setDefaultButton(defaultAnswer == UiServices::Answer::No ? discard : restore);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    return box;
}

UiServices::Answer QtUiServices::messageBox(const QString& text, const QString& title, Icon icon,
                                            Buttons buttons, Answer defaultAnswer) {
    const std::unique_ptr<QMessageBox> box(
        CreateMessageBox(parent_, text, title, icon, buttons, defaultAnswer));
    const int result = box->exec();
    if (buttons == Buttons::YesNo) {
        return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    if (buttons == Buttons::RestoreDiscard) {
        return box->buttonRole(box->clickedButton()) == QMessageBox::DestructiveRole ? Answer::No
                                                                                     : Answer::Yes;
    }
    return Answer::Ok;
}

namespace {

const QString kFolderKey = QStringLiteral("files/folder");
const QString kJsonFilter = QStringLiteral("JSON (*.json)");
const QString kCsvFilter = QStringLiteral("CSV (*.csv)");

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

} // namespace

QFileDialog* CreateFileDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                              const QString& pattern) {
    auto* dialog = new QFileDialog(parent);
    dialog->setAcceptMode(mode);
    // Open too takes any name: a file that does not exist yet is reported by the load, and
    // the next Save creates it. The desktop's own open dialogs insist on an existing file, so
    // the open dialog is always Qt's.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontUseNativeDialog, mode == QFileDialog::AcceptOpen);
    // The pattern first, then, for configuration files, the JSON and CSV forms of qz4t-cli,
    // which Open also takes (an exported sheet or list is of its own form only).
    if (pattern.endsWith(QLatin1String(".rmn"))) {
        dialog->setNameFilters({pattern, kJsonFilter, kCsvFilter});
    } else {
        dialog->setNameFilters({pattern});
    }
    dialog->setDefaultSuffix(QString());
    // The save dialog leaves the overwrite question to the caller.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setDirectory(StartFolder());
    ShowPattern(*dialog, pattern);
    return dialog;
}

namespace {

std::optional<QString> runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                     const QString& pattern, const QString& title = QString()) {
    const std::unique_ptr<QFileDialog> owned(CreateFileDialog(parent, mode, pattern));
    QFileDialog& dialog = *owned;
    if (!title.isEmpty()) {
        dialog.setWindowTitle(title);
    }
    // The window the dialog came from is active again once it closes, its focus where it was:
    // the desktop may leave no window active after a name is typed and Enter pressed, and then
    // the keyboard reaches nothing.
    const QPointer<QWidget> window = parent != nullptr ? parent->window() : nullptr;
    const auto reactivate = qScopeGuard([window] {
        if (window && window->isVisible()) {
            window->raise();
            window->activateWindow();
        }
    });
    const QString json = kJsonFilter;
    const QString csv = kCsvFilter;
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        const QFileInfo chosen(dialog.selectedFiles().constFirst());
        if (!IsPattern(chosen.fileName())) {
            SettingsFiles::write(kFolderKey, chosen.absolutePath());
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

std::optional<QString> ChooseExportName(UiServices& ui, const QString& pattern,
                                        const QString& extension) {
    for (;;) {
        std::optional<QString> name = ui.saveFileName(pattern);
        if (!name || name->isEmpty()) {
            return std::nullopt;
        }
        if (QFileInfo(*name).suffix().isEmpty()) {
            *name += extension;
        }
        if (!QFileInfo::exists(*name) ||
            ui.messageBox(QStringLiteral("File Already Existing, OVERWRITE ?"),
                          QStringLiteral("File Overwrite"), UiServices::Icon::Critical,
                          UiServices::Buttons::YesNo,
                          UiServices::Answer::No) == UiServices::Answer::Yes) {
            return name;
        }
    }
}
