#include "ui/files/FileCommands.h"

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

FileCommands::FileCommands(const FileActions& actions, ConfigFiles& files, UiServices& ui,
                           IdleTest idle, QObject* parent)
    : QObject(parent), actions_(actions), files_(files), ui_(ui), idle_(std::move(idle)) {
    setObjectName(QStringLiteral("fileCommands"));
    connect(actions_.open, &QAction::triggered, this, &FileCommands::Open);
    connect(actions_.save, &QAction::triggered, this, &FileCommands::Save);
    connect(actions_.saveAs, &QAction::triggered, this, &FileCommands::SaveAs);
}

void FileCommands::Open() {
    if (!idle_()) {
        return;
    }
    const std::optional<QString> name = ui_.openFileName(Pattern());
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
        ui_.messageBox(QStringLiteral("Unknow Extension"), QStringLiteral("File Error"),
                       UiServices::Icon::Critical);
        return;
    }
    actions_.save->setEnabled(true);
    files_.LoadConfigFile();
}

void FileCommands::Save() {
    files_.SaveConfigFile();
}

void FileCommands::SaveAs() {
    if (!idle_()) {
        return;
    }
    QString name;
    for (;;) {
        const std::optional<QString> chosen = ui_.saveFileName(Pattern());
        if (!chosen) {
            return; // cancelled: CurrentFileName and "&Save" stay as they were
        }
        name = *chosen;
        if (QFileInfo(name).isFile()) {
            const UiServices::Answer answer =
                ui_.messageBox(QStringLiteral("File Already Existing, OVERWRITE ?"),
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
    actions_.save->setEnabled(true);
}
