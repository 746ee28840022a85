#pragma once
// The File menu: Open, Save and Save As, with the file dialog, the extension and overwrite
// rules and the enabling of "&Save".

#include "ui/base/WindowParts.h"

#include <QObject>
#include <QString>

class ConfigFiles;
class UiServices;

class FileCommands : public QObject {
    Q_OBJECT
public:
    // Connects itself to the `open`, `save` and `saveas` entries of the window.
    FileCommands(const FileActions& actions, ConfigFiles& files, UiServices& ui, IdleTest idle,
                 QObject* parent = nullptr);

    // Open: nothing while an exchange runs or when the dialog is cancelled; a name without
    // the ".rmn", ".json" or ".csv" extension (any letter case) is refused, and so is one that is
    // not a file (a folder, a pipe, a device) with "&Save" and CurrentFileName left as they were;
    // otherwise
    // "&Save" is enabled and the file loaded.
    void Open();
    // What Open does with the name its dialog hands back (also a file given at start).
    void OpenFile(const QString& name);
    // Open of a name chosen elsewhere (the recent files, a dropped file, a file handed over by
    // a second start): nothing while an exchange runs, else OpenFile.
    void OpenIfIdle(const QString& name);
    // Save: writes the file last opened or saved.
    void Save();
    // Save As: nothing while an exchange runs or when the dialog is cancelled; an existing
    // file is overwritten only after a Yes (No asks for a name again); ".rmn" is appended to
    // a new name without it (or without ".json" or ".csv", which save the JSON or CSV form).
    // "&Save" is enabled afterwards, also when the save failed.
    void SaveAs();

    ConfigFiles& files() { return files_; }

    // The pattern the file dialogs start with: "*.rmn".
    static QString Pattern();
    static bool HasConfigExtension(const QString& name);
    // ".rmn", ".json" or ".csv", any letter case.
    static bool HasKnownExtension(const QString& name);

signals:
    // A file was opened (and taken) or saved: for the list of recent files.
    void fileTaken(const QString& name);

private:
    FileActions actions_;
    ConfigFiles& files_;
    UiServices& ui_;
    IdleTest idle_;
};
