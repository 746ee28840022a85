/*
 * Applies the column rules of the core to the grid's numeric boxes, as the BoxRules object that
 * GridFocus calls on entry, on keys and on leaving. lostFocus() validates the text and keeps one
 * message per field number; gotFocus() shows that message again when a box of the column is
 * entered. System codes have a further rule that runs on text changes as well, and both it and the
 * validation depend on the service mode.
 */
#include "ui/editor/FieldValidation.h"

#include "core/editor/FieldRules.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/StatusLine.h"
#include "ui/base/UiServices.h"

#include <QKeyEvent>
#include <QLineEdit>

using qz4t::FieldRule;

namespace {
std::string utf8(const QString& text) {
    return text.toStdString();
}
} // namespace

FieldValidation::FieldValidation(ChannelGrid& grid, StatusLine& status, UiServices& ui,
                                 GridFocus& focus, std::function<bool()> isServiceMode,
                                 QObject* parent)
    : QObject(parent), grid_(grid), status_(status), ui_(ui), focus_(focus),
      isServiceMode_(std::move(isServiceMode)) {
    attachBoxes();
    // The first pass skips boxes that are still null; this second pass picks them up.
    grid_.whenAdvancedBuilt(this, [this] { attachBoxes(); });
    for (QLineEdit* box : grid_.SysCode) {
        // Typed or set by the editor itself (a modem read, a file, defaults): every change.
        connect(box, &QLineEdit::textChanged, this, [this, box] { applyReservedCodeRule(box); });
    }
}

void FieldValidation::attachBoxes() {
    for (const FieldRule& rule : qz4t::FieldRules()) {
        const TextColumn* column = grid_.textColumn(QString::fromLatin1(rule.column));
        if (column == nullptr) {
            continue;
        }
        for (int c = 0; c < kGridChannels; ++c) {
            // The "Advanced" page's boxes once they are made (attaching again changes nothing).
            if (QLineEdit* box = (*column)[static_cast<std::size_t>(c)]) {
                focus_.attach(box, c, this);
            }
        }
    }
}

// Field numbers start at 1, so field 3 is in slot 2. The 0 that fieldNumberOf() gives for a box
// without a rule yields an empty text.
QString FieldValidation::FieldMessage(int fieldNumber) const {
    if (fieldNumber < 1 || fieldNumber > qz4t::kFieldNumberCount) {
        return {};
    }
    return fieldMessages_[static_cast<std::size_t>(fieldNumber - 1)];
}

int FieldValidation::fieldNumberOf(const QLineEdit* box) const {
    const auto cell = grid_.cellOf(box);
    const FieldRule* rule = cell ? qz4t::FindFieldRule(utf8(cell->column)) : nullptr;
    return rule ? rule->number : 0;
}

void FieldValidation::showMessage(int fieldNumber) {
    const FieldRule* rule = qz4t::FindFieldRule(fieldNumber);
    if (rule == nullptr) {
        return;
    }
    if (rule->tab == 0) {
        status_.setErrMsg1(FieldMessage(fieldNumber));
    } else {
        status_.setErrMsg2(FieldMessage(fieldNumber));
    }
}

void FieldValidation::gotFocus(QLineEdit* box, int) {
    GridFocus::CheckForMouse(box);
    currentField_ = fieldNumberOf(box);
    showMessage(currentField_);
}

void FieldValidation::lostFocus(QLineEdit* box, int) {
    currentField_ = fieldNumberOf(box);
    const QString fieldText = box->text();
    // An empty isServiceMode_ counts as service mode off; calling an empty std::function would
    // throw.
    const qz4t::FieldCheck check =
        qz4t::ValidateField(utf8(fieldText), currentField_, isServiceMode_ && isServiceMode_());
    // Only boxes attached through a field rule may come here, since the slot index needs a field
    // number of at least 1.
    QString& slot = fieldMessages_[static_cast<std::size_t>(currentField_ - 1)];
    const QString newText = QString::fromStdString(check.text);
    if (check.accepted) {
        slot.clear();
    } else {
        // The message is only stored here. returnFocus() queues the move, and the line is written
        // when gotFocus() runs for the box again, or by showPendingMessage() if it cannot take the
        // focus.
        slot = QString::fromStdString(check.message);
        ui_.beep();
        focus_.returnFocus(box);
    }
    // setText() drops the selection and the undo history, so an unchanged text is left alone.
    if (box->text() != newText) {
        box->setText(newText);
    }
    const QString replaced =
        QString::fromStdString(qz4t::ReplaceEmptyText(check.text, currentField_));
    if (replaced != newText) {
        box->setText(replaced);
    }
}

bool FieldValidation::keyPress(QLineEdit*, int, QKeyEvent* event) {
    // Enter is the window's move to the next box; the box itself never takes it.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

void FieldValidation::keyRelease(QLineEdit* box, int) {
    // One blank discards the whole text: "12 " becomes empty, not "12". On release the typed
    // character is already in the box, which a check on the press would miss.
    if (qz4t::ContainsBlank(utf8(box->text()))) {
        box->setText(QString());
    }
    if (box->objectName() == QLatin1String("SysCode")) {
        applyReservedCodeRule(box);
    }
}

// GridFocus calls this when the box could not take the focus back, so its gotFocus() does not run
// to show the message.
void FieldValidation::showPendingMessage(QLineEdit* box, int) {
    const int fieldNumber = fieldNumberOf(box);
    if (box->isVisible()) {
        showMessage(fieldNumber);
    } else {
        // The box's tab is no longer shown: the message goes to the line of the tab that is.
        status_.setErrMsg1(FieldMessage(fieldNumber));
    }
}

void FieldValidation::applyReservedCodeRule(QLineEdit* sysCode) {
    const auto replacement =
        qz4t::ReservedSysCodeReplacement(utf8(sysCode->text()), isServiceMode_ && isServiceMode_());
    if (replacement) {
        // This emits textChanged if the text differs and so re-enters this method; the nesting
        // ends once the text gets no replacement or is set to itself.
        sysCode->setText(QString::fromStdString(*replacement));
    }
}
