#pragma once
// Saving and loading a whole configuration as one ".rmn" line: the file named by
// CurrentFileName, the band, the serial port number and fields 1..26 of every channel.

#include "link/files/FileStore.h"

#include <QObject>
#include <QString>

class Form1;

class ConfigFiles : public QObject {
    Q_OBJECT
public:
    explicit ConfigFiles(Form1& form, QObject* parent = nullptr);

    // CurrentFileName: the file to save or load (empty at start-up).
    QString CurrentFileName() const { return currentFileName_; }
    void setCurrentFileName(const QString& name) { currentFileName_ = name; }
    // SavedFileName: the user's CurrentFileName, held aside while the link test uses its
    // temporary file; the link-test hooks put it back into CurrentFileName.
    QString SavedFileName() const { return savedFileName_; }
    void setSavedFileName(const QString& name) { savedFileName_ = name; }

    // Takes the grid into the table and writes the line and CR LF to CurrentFileName, at most
    // three attempts, each failure with its ".  Protected disk ?" box. The file is replaced
    // only once the new contents are completely written, so a failed save leaves the previous
    // file whole. Anything but a regular file under the name (a folder, a pipe, a device, also
    // behind a link) is refused, never replaced. A temporary file that an earlier save of the
    // same file left behind when it was cut short is removed. True when the file was written.
    bool SaveConfigFile();

    // Reads CurrentFileName (never waiting on it: anything but a regular file is refused
    // before it is opened); when the whole line is good, replaces CurrentBand, ComPort and
    // fields 1..26 of every channel, ticks the model menu and refreshes the grid. Failures are
    // reported with their boxes and change nothing (a bad format or band disables Save).
    // True when the configuration was taken.
    bool LoadConfigFile();

    // The link test's own save and load of its temporary file `path`. CurrentFileName names
    // it only while it is written or read, SavedFileName holding the user's name meanwhile;
    // the user's name is back afterwards, also after a failure. Only these two take the
    // link-test hooks (a user's Save As or Open on the link test's pages does not). The save
    // writes the table as it stands, without taking the grid in first.
    bool SaveForLinkTest(const QString& path);
    bool LoadForLinkTest(const QString& path);

    // Only a regular file (or a link to one) is a configuration file: for anything else that
    // exists under the name (a folder, a named pipe, a device, a socket) the message refusing
    // it; empty for a regular file and for a name with nothing behind it.
    static QString NotAFileReason(const QString& name);
    // The box of that refusal (title "Data File Error").
    void reportNotAFile(const QString& reason);

signals:
    // The link test's save of the modem's configuration is done ("Link Test" shows
    // "Step 1"); CurrentFileName already names the user's file again.
    void savedForLinkTest();
    // The link test's saved configuration is loaded back ("Link Test" shows "Step 3");
    // CurrentFileName already names the user's file again. The modem is to be written.
    void loadedForLinkTest();

private:
    bool attemptSave(QString& failure);
    // Links are followed to a user's file, never to the link test's own.
    FileStore::Links linkTestLinks() const;
    void reportLoadFailure(const QString& description);

    Form1& form_;
    QString currentFileName_;
    QString savedFileName_;
    bool linkTestFile_ = false; // the link test's own save or load is running
};
