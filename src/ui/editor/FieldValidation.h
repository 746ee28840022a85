#pragma once
// The checks of the ten plain numeric columns of the grid: entering a box shows the pending
// message of its column, Enter is left to the window, a blank empties the box, a refused
// value is replaced, beeped at and given the focus back, and the system code turns a
// reserved value into 63 on every change.

#include "ui/editor/GridFocus.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class ChannelGrid;
class StatusLine;
class UiServices;

class FieldValidation : public QObject, public BoxRules {
    Q_OBJECT
public:
    FieldValidation(ChannelGrid& grid, StatusLine& status, UiServices& ui, GridFocus& focus,
                    std::function<bool()> isServiceMode, QObject* parent = nullptr);

    // FieldMessages[fieldNumber - 1]: the message of the last failed check of the column.
    QString FieldMessage(int fieldNumber) const;
    // The field number of the column whose box last got the focus or was checked.
    int CurrentField() const { return currentField_; }

    // The check of a box being left: CurrentField, ValidateField, the text put back, the
    // empty-text replacement. On a refusal: the message kept, the beep, the focus back.
    void lostFocus(QLineEdit* box, int channel) override;
    void gotFocus(QLineEdit* box, int channel) override;
    bool keyPress(QLineEdit* box, int channel, QKeyEvent* event) override;
    void keyRelease(QLineEdit* box, int channel) override;
    void showPendingMessage(QLineEdit* box, int channel) override;

private:
    // Puts the check of every grid box that has one on it.
    void attachBoxes();
    int fieldNumberOf(const QLineEdit* box) const;
    void showMessage(int fieldNumber);
    void applyReservedCodeRule(QLineEdit* sysCode);

    ChannelGrid& grid_;
    StatusLine& status_;
    UiServices& ui_;
    GridFocus& focus_;
    std::function<bool()> isServiceMode_;
    std::array<QString, 18> fieldMessages_{};
    int currentField_ = 1;
};
