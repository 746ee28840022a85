#include "ui/editor/TableHistory.h"

#include "core/model/Defaults.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/FormConversion.h"
#include "ui/model/ModelSelection.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

using namespace qz4t;

namespace {

// One change of the table: its state before and after.
class TableStep : public QUndoCommand {
public:
    // The step holds two full states, so it can be put back without knowing what kind of change it
    // was.
    TableStep(TableHistory& history, const QString& name, TableState before, TableState after)
        : QUndoCommand(name), history_(history), before_(std::move(before)),
          after_(std::move(after)) {}

    // A step that changed the file (an Open) puts the file name back with the table; any
    // other leaves the name as it is now (a Save As meanwhile).
    void undo() override { history_.apply(before_, renames()); }
    void redo() override {
        // The change itself has been made already when the step is pushed.
        if (first_) {
            first_ = false;
            return;
        }
        history_.apply(after_, renames());
    }

private:
    bool renames() const { return before_.fileName != after_.fileName; }

    TableHistory& history_;
    TableState before_;
    TableState after_;
    bool first_ = true;
};

enum class UndoKey { None, Undo, Redo };

// The whole combination must match, so Ctrl+Alt+Z is neither. The keys are the same as the
// shortcuts of the two actions and have to be changed together with them.
UndoKey UndoKeyOf(const QKeyEvent* key) {
    const QKeyCombination combination = key->keyCombination();
    if (combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Z)) {
        return UndoKey::Undo;
    }
    if (combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z) ||
        combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) {
        return UndoKey::Redo;
    }
    return UndoKey::None;
}

} // namespace

bool TableState::operator==(const TableState& other) const {
    return table == other.table && band == other.band && port == other.port &&
           frequencyLocked == other.frequencyLocked;
}

TableHistory::TableHistory(const Parts& parts, QObject* parent)
    : QObject(parent), parts_(parts), stack_(new QUndoStack(this)),
      undoAction_(new QAction(QStringLiteral("&Undo"), this)),
      redoAction_(new QAction(QStringLiteral("&Redo"), this)) {
    setObjectName(QStringLiteral("tableHistory"));
    undoAction_->setObjectName(QStringLiteral("undo"));
    redoAction_->setObjectName(QStringLiteral("redo"));
    undoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    redoAction_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(undoAction_, &QAction::triggered, this, &TableHistory::undo);
    connect(redoAction_, &QAction::triggered, this, &TableHistory::redo);
    // Pushing, undoing and redoing all move the stack's index, which keeps the menu texts and
    // enabled states current. The link turning busy or idle does not, so updateActions() must be
    // called for that as well.
    connect(stack_, &QUndoStack::indexChanged, this, &TableHistory::updateActions);
    updateActions();
}

TableState TableHistory::current() const {
    TableState state;
    // The table holds every committed change of the grid as it happens.
    state.table = parts_.model.table;
    // The checksums are the link's business, computed as a record goes out.
    for (int c = 0; c < kChannelCount; ++c) {
        state.table.set(c, ChecksumHigh, 0);
        state.table.set(c, ChecksumLow, 0);
    }
    state.band = parts_.model.currentBand;
    state.port = parts_.model.comPort;
    state.frequencyLocked = parts_.conversion.frequencyLocked();
    if (parts_.fileName) {
        state.fileName = parts_.fileName();
    }
    return state;
}

bool TableHistory::record(const QString& name) {
    if (applying_) {
        return false;
    }
    TableState now = current();
    if (now == recorded_) {
        recorded_.fileName = now.fileName; // a Save As names another file
        return false;
    }
    TableState before = recorded_;
    recorded_ = now;
    stack_->push(new TableStep(*this, name, std::move(before), std::move(now)));
    emit changed();
    return true;
}

void TableHistory::reset() {
    recorded_ = current();
}

void TableHistory::rebase() {
    // The next step then starts from a state that includes this change, so undoing that step does
    // not take it back. While a step is being put back, apply() takes the state itself at its end.
    if (!applying_) {
        recorded_ = current();
    }
}

void TableHistory::restore(const TableState& state, const QString& name) {
    // This is the recorded state, not the state now: a change not yet recorded gets no step of its
    // own.
    TableState before = recorded_;
    apply(state);
    // apply() has set recorded_ to what the grid gave back, and that is what the step keeps as its
    // "after". If nothing changed, no empty step is pushed.
    if (recorded_ != before) {
        stack_->push(new TableStep(*this, name, std::move(before), recorded_));
    }
}

void TableHistory::apply(const TableState& state, bool withFileName) {
    applying_ = true;
    ModelState& model = parts_.model;
    // Only the rows that change are drawn again (all of them for another band or lock): the
    // grid shows the state recorded last, the other rows as they are.
    const bool everyRow =
        state.band != recorded_.band || state.frequencyLocked != recorded_.frequencyLocked;
    std::vector<int> rows;
    for (int c = 0; c < kChannelCount; ++c) {
        bool same = !everyRow;
        for (int f = ChannelNumber; same && f <= kRecordFields; ++f) {
            same = state.table.at(c, f) == recorded_.table.at(c, f);
        }
        if (!same) {
            rows.push_back(c);
        }
    }
    if (state.band != model.currentBand) {
        // A copied channel belongs to the band it was copied in.
        parts_.channelMenu.disablePaste();
    }
    for (int c = 0; c < kChannelCount; ++c) {
        for (int f = ChannelNumber; f <= kRecordFields; ++f) {
            model.table.set(c, f, state.table.at(c, f));
        }
    }
    model.currentBand = state.band;
    model.comPort = state.port;
    parts_.conversion.setFrequencyLocked(state.frequencyLocked);
    if (withFileName && parts_.restoreFileName) {
        parts_.restoreFileName(state.fileName);
    }
    parts_.modelSelection.CheckBandMenu();
    parts_.conversion.TableToForm(rows);
    applying_ = false;
    recorded_ = current();
    emit changed();
}

void TableHistory::undo() {
    if (!parts_.idle()) {
        return; // nothing is put back behind an exchange
    }
    // Text typed but not yet committed becomes a step first and is then the one undone: with A
    // recorded and B typed, the step from A to B is pushed and A comes back. If the commit changes
    // nothing, the step before it is undone.
    record(editName(commitEdit_ ? commitEdit_() : nullptr));
    if (stack_->canUndo()) {
        stack_->undo();
    }
}

void TableHistory::redo() {
    if (!parts_.idle()) {
        return;
    }
    // An edit committed now starts a new branch: there is nothing to redo after it.
    record(editName(commitEdit_ ? commitEdit_() : nullptr));
    if (stack_->canRedo()) {
        stack_->redo();
    }
}

void TableHistory::placeActions(QWidget* window, QMenu* channelMenu, QMenuBar* menuBar,
                                QAction* before) {
    window->addAction(undoAction_);
    window->addAction(redoAction_);
    channelMenu->addSeparator();
    channelMenu->addAction(undoAction_);
    channelMenu->addAction(redoAction_);
    auto* editMenu = new QMenu(QStringLiteral("&Edit"), menuBar);
    menuBar->insertMenu(before, editMenu);
    editMenu->setObjectName(QStringLiteral("editMenu"));
    editMenu->setAccessibleName(QStringLiteral("Edit"));
    editMenu->setWindowTitle(QStringLiteral("Edit"));
    editMenu->addAction(undoAction_);
    editMenu->addAction(redoAction_);
}

void TableHistory::updateActions() {
    const bool idle = !parts_.idle || parts_.idle();
    undoAction_->setEnabled(idle && stack_->canUndo());
    redoAction_->setEnabled(idle && stack_->canRedo());
    const QString undoText = stack_->undoText();
    const QString redoText = stack_->redoText();
    undoAction_->setText(undoText.isEmpty() ? QStringLiteral("&Undo")
                                            : QStringLiteral("&Undo ") + undoText);
    redoAction_->setText(redoText.isEmpty() ? QStringLiteral("&Redo")
                                            : QStringLiteral("&Redo ") + redoText);
}

QString TableHistory::editName(const QObject* control) const {
    const auto cell = grid_ && control ? grid_->cellOf(control) : std::nullopt;
    if (!cell) {
        return QStringLiteral("Edit");
    }
    const QString where = QStringLiteral(", channel %1").arg(cell->channel + 1);
    if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
        return (box->isChecked() ? QStringLiteral("Tick ") : QStringLiteral("Untick ")) +
               ChannelGrid::ColumnTitle(cell->column) + where;
    }
    return QStringLiteral("Edit ") + ChannelGrid::ColumnTitle(cell->column) + where;
}

void TableHistory::watchGrid(ChannelGrid& grid) {
    grid_ = &grid;
    watchControls(grid.basicTabStops());
    grid.whenAdvancedBuilt(this, [this, &grid] { watchControls(grid.advancedTabStops()); });
    for (int c = 0; c < kGridChannels; ++c) {
        ClickableLabel* parity = grid.ParityLabel[static_cast<std::size_t>(c)];
        connect(parity, &ClickableLabel::clicked, this,
                [this, parity] { record(editName(parity)); });
    }
}

void TableHistory::watchControls(const std::vector<QWidget*>& controls) {
    for (QWidget* control : controls) {
        if (auto* box = qobject_cast<QLineEdit*>(control)) {
            box->installEventFilter(this);
            connect(box, &QLineEdit::editingFinished, this, [this, box] { record(editName(box)); });
        } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
            connect(check, &QCheckBox::clicked, this, [this, check] { record(editName(check)); });
        }
    }
}

bool TableHistory::eventFilter(QObject* watched, QEvent* event) {
    // A box takes Undo's and Redo's keys for its own typing; here they are the table's (an
    // edit in progress is committed and then undone as a step).
    if (event->type() == QEvent::KeyPress) {
        const UndoKey key = UndoKeyOf(static_cast<QKeyEvent*>(event));
        if (key != UndoKey::None) {
            QAction* action = key == UndoKey::Undo ? undoAction_ : redoAction_;
            if (action->isEnabled() || key == UndoKey::Undo) {
                // Undo also runs with nothing yet recorded: it commits the edit first.
                key == UndoKey::Undo ? undo() : redo();
            }
            // Swallowed even when there is nothing to redo, so the box's own undo and redo do not
            // run on these keys.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
