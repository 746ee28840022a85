#pragma once
// Undo and redo of the changes to the table. Each change (a committed box edit, a check box,
// Paste, Load Default, a model pick, a read, an Open ...) is one step of a QUndoStack holding
// the table's state before and after it; undoing or redoing a step puts its state back into
// the table and fills the grid from it as any other change does (TableToForm: the option rules,
// Repeat; the model menu's check mark; the frequency locks). Nothing is undone or redone while
// an exchange runs.
//
// The history watches the state rather than the commands: it holds the state last recorded,
// and record() compares the state now with it, pushing a step named for what happened when
// they differ. The assembly calls record() right after each command that changes the table.

#include "core/model/ChannelTable.h"
#include "ui/base/WindowParts.h"

#include <QObject>
#include <QString>

#include <functional>

class ChannelGrid;
class FormConversion;
class ModelSelection;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class QUndoStack;

// What the table holds as the grid shows it: fields 1..26 of every channel, CurrentBand, ComPort
// and the frequency boxes' lock; and the file it belongs to, which an undo or redo puts back with
// it (a Save after undoing an Open writes to the file named before it). The file name alone is no
// change of the table.
struct TableState {
    qz4t::ChannelTable table;
    int band = 3;
    int port = 1;
    bool frequencyLocked = false;
    QString fileName;
    bool operator==(const TableState& other) const;
    bool operator!=(const TableState& other) const { return !(*this == other); }
};

class TableHistory : public QObject {
    Q_OBJECT
public:
    struct Parts {
        qz4t::ModelState& model;
        FormConversion& conversion;
        ModelSelection& modelSelection;
        ChannelMenu channelMenu;
        IdleTest idle;
        // The file the configuration belongs to (CurrentFileName), and its putting back by an
        // undo or redo; empty: no file name is kept.
        std::function<QString()> fileName = {};
        std::function<void(const QString&)> restoreFileName = {};
    };
    explicit TableHistory(const Parts& parts, QObject* parent = nullptr);

    // The state now, without touching the table or the grid.
    TableState current() const;
    // The state last recorded (or put back by an undo or redo).
    const TableState& recorded() const { return recorded_; }

    // Pushes one step named `name` when the state differs from the one recorded; true then.
    // Does nothing while a step is being put back.
    bool record(const QString& name);
    // Takes the state now as the recorded one, without a step and without changed() (the
    // start-up fill).
    void reset();
    // Takes the state now as the recorded one without a step, for a change that is no edit of
    // the user's (a write's power-save bytes).
    void rebase();
    // Puts `state` into the table, the grid and the model menu, as one step named `name`.
    void restore(const TableState& state, const QString& name);

    // Undo, Redo: the edit in progress is committed first (see setCommitEdit); nothing while
    // an exchange runs.
    void undo();
    void redo();
    QAction* undoAction() const { return undoAction_; }
    // Undo and Redo in the window: their keys work anywhere in `window`; the entries stand at
    // the end of the channel pop-up menu `channelMenu` and in a menu "&Edit" of their own in
    // `menuBar`, before the menu of `before` (at the end without one).
    void placeActions(QWidget* window, QMenu* channelMenu, QMenuBar* menuBar,
                      QAction* before = nullptr);
    QAction* redoAction() const { return redoAction_; }
    QUndoStack& stack() const { return *stack_; }

    // Commits the grid box being edited (GridFocus::commitEdit), for Undo and Redo; gives the
    // box committed (nullptr when none), whose edit is named for it.
    void setCommitEdit(std::function<const QObject*()> commit) { commitEdit_ = std::move(commit); }
    // Records the committed edits of the grid's boxes, check boxes and parity labels, and
    // lets Undo and Redo's keys through the boxes (whose own undo would take them).
    void watchGrid(ChannelGrid& grid);
    // The name of the step of an edit of `control` (a box, a check box), by the grid's column
    // titles: "Edit System Code, channel 3", "Tick Flow Control, channel 1".
    QString editName(const QObject* control) const;
    // Enables Undo and Redo as the stack and the link allow.
    void updateActions();

    // Puts `state` into the table and the grid (the steps' undo and redo), and its file name
    // with it when `withFileName`.
    void apply(const TableState& state, bool withFileName = false);

signals:
    // The recorded state has changed: a step was pushed, undone or redone.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchControls(const std::vector<QWidget*>& controls);

    Parts parts_;
    ChannelGrid* grid_ = nullptr;
    QUndoStack* stack_;
    QAction* undoAction_;
    QAction* redoAction_;
    TableState recorded_;
    std::function<const QObject*()> commitEdit_;
    bool applying_ = false;
};
