#pragma once
// The window's document: the configuration it holds (the table, CurrentBand, ComPort, the
// frequency boxes' lock), the file it belongs to and whether it has changed since it was last
// opened, saved, read or written. Every command that takes the configuration (Write, Save,
// Copy, compare, the kept copy) takes it through snapshot(), which first commits the edit in
// progress, so that no command sees a box's unchecked text. It says when the configuration
// changes, as a whole and field by field.

#include "core/files/ConfigDocument.h"
#include "ui/editor/TableHistory.h"

#include <QObject>
#include <QString>

#include <functional>

class DocumentName;

class WindowDocument : public QObject {
    Q_OBJECT
public:
    // `commitBox` commits the grid box being edited (GridFocus::commitEdit) and gives the box
    // committed, nullptr when none. `name` holds the file and the modified mark.
    WindowDocument(TableHistory& history, DocumentName& name,
                   std::function<const QObject*()> commitBox, QObject* parent = nullptr);

    // The one place the edit in progress is committed: the box's check runs as leaving it
    // would, and its edit is a step of the undo history named for the box.
    void commitEdit();
    // The configuration now, the edit in progress committed first.
    TableState snapshot();
    // The same as a Write sends it (no repetitions without Ack, the power-save ticks).
    qz4t::Configuration sent();
    // The configuration as the grid shows it now, as a Write would send it, without committing
    // anything (for the views that follow every change: compare, the History window).
    qz4t::Configuration shownSent() const;

    // The configuration recorded now is where the document starts (the start-up fill).
    void start() { last_ = history_.recorded(); }

    // The file last opened or saved (empty: none), and whether the configuration has changed
    // since it was last opened, saved, read or written.
    QString fileName() const;
    bool modified() const;
    // The user's CurrentFileName, also while the link test uses its own file.
    QString userFileName() const;
    // The file an undo or redo put back with the configuration.
    void restoreFileName(const QString& name);
    // Where both are held, for the files and the kept edits that set them.
    DocumentName& name() const { return name_; }

signals:
    // The configuration has changed (an edit, a command, an undo or redo).
    void changed();
    // Field `field` (1..26) of channel `channel` has changed; the band and the port are told
    // by changed() alone.
    void fieldChanged(int channel, int field);
    // The file name or the modified state has changed.
    void stateChanged();

private:
    void follow();

    TableHistory& history_;
    DocumentName& name_;
    std::function<const QObject*()> commitBox_;
    TableState last_;
};
