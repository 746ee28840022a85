#pragma once
// Saving and loading a whole configuration as one ".rmn" line: the file named by
// CurrentFileName, the band, the serial port number and fields 1..26 of every channel. A name
// ending in ".json" or ".csv" (any letter case) holds the configuration in the JSON or CSV form
// of qz4t-cli instead; every other name is a ".rmn" file.

#include "core/files/ConfigFormat.h"
#include "link/files/FileStore.h"
#include "ui/base/WindowParts.h"
#include "ui/files/DocumentName.h"

#include <QObject>
#include <QString>

class FormConversion;
class ModelSelection;
class StatusLine;
class UiServices;
class WholeConfiguration;
namespace qz4t {
struct ModelState;
}

class ConfigFiles : public QObject {
    Q_OBJECT
public:
    // What a save takes the grid into and a load fills: the table, the grid, the model menu;
    // `save` is the "&Save" entry (disabled by a bad file), `channelMenu` the paste entries
    // (disabled by a file of another band).
    struct Parts {
        qz4t::ModelState& model;
        FormConversion& conversion;
        ModelSelection& modelSelection;
        StatusLine& status;
        UiServices& ui;
        QAction* save;
        ChannelMenu channelMenu;
    };
    // `name` holds CurrentFileName and SavedFileName.
    ConfigFiles(const Parts& parts, DocumentName& name, QObject* parent = nullptr);

    // The form of a file by its name's extension.
    enum class Form { Rmn, Json, Csv };
    static Form FormOf(const QString& name);

    // CurrentFileName: the file to save or load (empty at start-up).
    QString CurrentFileName() const { return name_.currentFileName(); }
    void setCurrentFileName(const QString& name) { name_.setCurrentFileName(name); }
    // The user's file name: CurrentFileName, or SavedFileName while the link test's own file
    // is being written or read.
    QString userFileName() const { return name_.userFileName(); }
    // SavedFileName: the user's CurrentFileName, held aside while the link test uses its
    // temporary file; the link-test hooks put it back into CurrentFileName.
    QString SavedFileName() const { return name_.savedFileName(); }
    void setSavedFileName(const QString& name) { name_.setSavedFileName(name); }
    // Where both are held.
    DocumentName& documentName() const { return name_; }

    // Takes the grid into the table and writes the line and CR LF (or the JSON or CSV form, by
    // the name) to CurrentFileName, at most three attempts, each failure with its ".  Protected
    // disk ?" box. The file is replaced only once the new contents are completely written, so a
    // failed save leaves the previous file whole. Anything but a regular file under the name (a
    // folder, a pipe, a device, also behind a link) is refused, never replaced. A temporary file
    // that an earlier save of the same file left behind when it was cut short is removed. True when
    // the file was written.
    bool SaveConfigFile();

    // Reads CurrentFileName (never waiting on it: anything but a regular file is refused
    // before it is opened); when the whole line is good, replaces CurrentBand, ComPort and
    // fields 1..26 of every channel, ticks the model menu and refreshes the grid. Failures are
    // reported with their boxes and change nothing (a bad format or band disables Save).
    // True when the configuration was taken. A JSON or CSV document is read whole (bounded);
    // one that is refused is reported in one box ("Data File Error") naming each refused field
    // by channel and column as qz4t-cli does, disables Save and changes nothing else.
    bool LoadConfigFile();

    // The link test's own save and load of its temporary file `path`, true when done.
    // CurrentFileName names it only while it is written or read, SavedFileName holding the
    // user's name meanwhile; the user's name is back afterwards, also after a failure. The
    // save writes the table as it stands, without taking the grid in first.
    bool SaveForLinkTest(const QString& path);
    bool LoadForLinkTest(const QString& path);

    // What a load does to the table and the grid with a whole configuration: CurrentBand,
    // ComPort and fields 1..26 replaced, the model menu ticked, paste disabled on a change of
    // band, the grid refreshed (a history entry taken uses it too). May throw.
    void applyConfiguration(int band, int port, const qz4t::ChannelRecords& records);
    // The window's one way of replacing its whole configuration, which a load then takes
    // (with its undo step, "Open <file>" or "Link Test"); without it, applyConfiguration.
    void setWholeConfiguration(WholeConfiguration* whole) { whole_ = whole; }

    // Only a regular file (or a link to one) is a configuration file: for anything else that
    // exists under the name (a folder, a named pipe, a device, a socket) the message refusing
    // it; empty for a regular file and for a name with nothing behind it.
    static QString NotAFileReason(const QString& name);
    // The box of that refusal (title "Data File Error").
    void reportNotAFile(const QString& reason);

signals:
    // A configuration was taken from `fileName` into the table and the grid; `forLinkTest`
    // for the link test's own file (the name is then that file's).
    void loaded(const QString& fileName, bool forLinkTest);
    // The user's file `fileName` was written (never for the link test's own file).
    void saved(const QString& fileName);

private:
    // Runs `step` (the save or the load) on the link test's own file `path`, the user's name
    // held aside meanwhile and back afterwards.
    bool withLinkTestFile(const QString& path, bool (ConfigFiles::*step)());
    bool attemptSave(QString& failure);
    // Links are followed to a user's file, never to the link test's own.
    FileStore::Links linkTestLinks() const;
    void reportLoadFailure(const QString& description);
    bool loadDocument(Form form);
    // Takes a configuration that passed its checks into the table, the menus and the grid.
    bool take(int band, int port, const qz4t::ChannelRecords& records);

    Parts parts_;
    DocumentName& name_;
    WholeConfiguration* whole_ = nullptr;
};
