#include "ui/app/UiServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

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
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}

namespace {
std::optional<QString> runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                     const QString& pattern) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    // Open too takes any name: a file that does not exist yet is reported by the load, and
    // the next Save creates it. The desktop's own open dialogs insist on an existing file, so
    // the open dialog is always Qt's.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, mode == QFileDialog::AcceptOpen);
    dialog.setNameFilter(pattern);
    dialog.setDefaultSuffix(QString());
    // The save dialog leaves the overwrite question to the caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}
} // namespace

std::optional<QString> QtUiServices::openFileName(const QString& pattern) {
    return runFileDialog(parent_, QFileDialog::AcceptOpen, pattern);
}

std::optional<QString> QtUiServices::saveFileName(const QString& pattern) {
    return runFileDialog(parent_, QFileDialog::AcceptSave, pattern);
}

bool QtUiServices::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}
