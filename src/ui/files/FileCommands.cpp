#include "ui/files/FileCommands.h"

#include "ui/app/Form1.h"
#include "ui/app/UiServices.h"
#include "ui/files/ConfigFiles.h"

#include <QAction>
#include <QFileInfo>

#include <optional>

namespace {
QString Extension() {
    return QStringLiteral(".rmn");
}
} // namespace

QString FileCommands::Pattern() {
    return QStringLiteral("*.rmn");
}

bool FileCommands::HasConfigExtension(const QString& name) {
    return name.right(Extension().size()).toLower() == Extension();
}

FileCommands::FileCommands(Form1& form, ConfigFiles& files, QObject* parent)
    : QObject(parent), form_(form), files_(files) {
    setObjectName(QStringLiteral("fileCommands"));
    connect(form_.open, &QAction::triggered, this, &FileCommands::Open);
    connect(form_.save, &QAction::triggered, this, &FileCommands::Save);
    connect(form_.saveas, &QAction::triggered, this, &FileCommands::SaveAs);
}

void FileCommands::Open() {
    if (!form_.linkIdle()) {
        return;
    }
    const std::optional<QString> name = form_.ui().openFileName(Pattern());
    if (name) {
        OpenFile(*name);
    }
}

void FileCommands::OpenFile(const QString& name) {
    // Not a file at all: refused before anything changes, so that a later Save cannot put a
    // file in place of a pipe or a device.
    if (HasConfigExtension(name)) {
        const QString notAFile = ConfigFiles::NotAFileReason(name);
        if (!notAFile.isEmpty()) {
            files_.reportNotAFile(notAFile);
            return;
        }
    }
    files_.setCurrentFileName(name);
    if (!HasConfigExtension(name)) {
        form_.ui().messageBox(QStringLiteral("Unknow Extension"), QStringLiteral("File Error"),
                              UiServices::Icon::Critical);
        return;
    }
    form_.save->setEnabled(true);
    files_.LoadConfigFile();
}

void FileCommands::Save() {
    files_.SaveConfigFile();
}

void FileCommands::SaveAs() {
    if (!form_.linkIdle()) {
        return;
    }
    QString name;
    for (;;) {
        const std::optional<QString> chosen = form_.ui().saveFileName(Pattern());
        if (!chosen) {
            return; // cancelled: CurrentFileName and "&Save" stay as they were
        }
        name = *chosen;
        if (QFileInfo(name).isFile()) {
            const UiServices::Answer answer =
                form_.ui().messageBox(QStringLiteral("File Already Existing, OVERWRITE ?"),
                                      QStringLiteral("File Overwrite"), UiServices::Icon::Critical,
                                      UiServices::Buttons::YesNo, UiServices::Answer::No);
            if (answer == UiServices::Answer::Yes) {
                break;
            }
            continue;
        }
        if (!HasConfigExtension(name)) {
            name += Extension();
        }
        break;
    }
    files_.setCurrentFileName(name);
    files_.SaveConfigFile();
    form_.save->setEnabled(true);
}

FileCommands* AttachFileCommands(Form1& form) {
    auto* files = new ConfigFiles(form, &form);
    return new FileCommands(form, *files, &form);
}
