#pragma once
// The file the window's configuration belongs to, the configuration as it was last opened,
// saved, read or written, and whether it has changed since: made before the features that set
// them (the files, the kept edits) and read through the window's document. Every change of the
// name or the modified state is told by changed().

#include "core/files/ConfigDocument.h"

#include <QObject>
#include <QString>

class DocumentName : public QObject {
    Q_OBJECT
public:
    explicit DocumentName(QObject* parent = nullptr);

    // CurrentFileName: the file a save writes and a load reads (empty at start-up). It names
    // the link test's own file only while that is written or read.
    QString currentFileName() const { return currentFileName_; }
    void setCurrentFileName(const QString& name) { currentFileName_ = name; }
    // SavedFileName: the user's CurrentFileName, held aside while the link test uses its own.
    QString savedFileName() const { return savedFileName_; }
    void setSavedFileName(const QString& name) { savedFileName_ = name; }
    // The link test's own file `path` is CurrentFileName until putBack(), the user's name held
    // aside meanwhile.
    void lendTo(const QString& path);
    void putBack();
    // The link test's own file is being written or read.
    bool lent() const { return lent_; }
    // The user's file name: CurrentFileName, or SavedFileName while it is lent.
    QString userFileName() const { return lent_ ? savedFileName_ : currentFileName_; }

    // The file last opened or saved; empty when none.
    QString fileName() const { return fileName_; }
    // The configuration holds changes that are neither saved nor written.
    bool modified() const { return modified_; }
    void setFileName(const QString& name);
    void setModified(bool modified);
    // Both at once, told once.
    void setState(const QString& name, bool modified);
    // The file an undo or redo put back with the configuration: CurrentFileName and the file
    // last opened or saved.
    void restore(const QString& name);

    // The configuration as it was last opened, saved, read or written (at start: the start-up
    // fill); modified() tells whether the window's differs from it.
    const qz4t::Configuration& baseline() const { return baseline_; }
    void setBaseline(const qz4t::Configuration& baseline) { baseline_ = baseline; }

signals:
    // fileName() or modified() has changed.
    void changed();

private:
    QString currentFileName_;
    QString savedFileName_;
    bool lent_ = false;
    QString fileName_;
    bool modified_ = false;
    qz4t::Configuration baseline_;
};
