/*
 * Carries out Open, Save and Save As by setting CurrentFileName in DocumentName and then letting
 * ConfigFiles load or save under that name. The menu, the dialog and names chosen elsewhere all
 * end in OpenFile(), so the same checks apply to each. The name therefore has to be set before
 * each load or save, and fileTaken() is emitted only after one that succeeded.
 */
#include "ui/files/FileCommands.h"

#include "ui/base/UiServices.h"
#include "ui/files/ConfigFiles.h"
#include "ui/files/DocumentName.h"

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
    // A name shorter than the extension is compared whole and simply does not match; "SITE.RMN"
    // does.
    return name.right(Extension().size()).toLower() == Extension();
}

bool FileCommands::HasKnownExtension(const QString& name) {
    if (HasConfigExtension(name)) {
        return true;
    }
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".json")) || lower.endsWith(QLatin1String(".csv"));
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

void FileCommands::OpenIfIdle(const QString& name) {
    if (idle_()) {
        OpenFile(name);
    }
}

void FileCommands::OpenFile(const QString& name) {
    // Not a file at all: refused before anything changes, so that a later Save cannot put a
    // file in place of a pipe or a device.
    if (HasKnownExtension(name)) {
        const QString notAFile = ConfigFiles::NotAFileReason(name);
        if (!notAFile.isEmpty()) {
            files_.reportNotAFile(notAFile);
            return;
        }
    }
    files_.documentName().setCurrentFileName(name);
    if (!HasKnownExtension(name)) {
        ui_.messageBox(QStringLiteral("Unknow Extension"), QStringLiteral("File Error"),
                       UiServices::Icon::Critical);
        return;
    }
    // Enabled before the load, so "&Save" stays available even if loading fails.
    actions_.save->setEnabled(true);
    if (files_.LoadConfigFile()) {
        emit fileTaken(name);
    }
}

void FileCommands::Save() {
    if (files_.SaveConfigFile()) {
        emit fileTaken(files_.documentName().currentFileName());
    }
}

void FileCommands::SaveAs() {
    if (!idle_()) {
        return;
    }
    QString name;
    // Runs until a name is settled: No at the overwrite question goes back to the dialog, while
    // Yes or a name that is not an existing file leaves the loop.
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
                // An existing file accepted with Yes keeps its exact name; nothing is appended, so
                // "site.txt" is saved as "site.txt".
                break;
            }
            continue;
        }
        if (!HasKnownExtension(name)) {
            // A new "site" becomes "site.rmn" and a new "site.txt" becomes "site.txt.rmn", while
            // "site.json" stays as it is.
            name += Extension();
        }
        break;
    }
    // Set only once the loop has settled on a name, so cancelling after a No changes nothing
    // either.
    files_.documentName().setCurrentFileName(name);
    const bool saved = files_.SaveConfigFile();
    actions_.save->setEnabled(true);
    if (saved) {
        emit fileTaken(name);
    }
}
