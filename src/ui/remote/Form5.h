#pragma once
// The remote address dialog "Remote radiomodem address": system code, digipeaters, target
// address and power-save OFF time of the distant modem that a remote read or write reaches.
// It starts from the texts of the last OK, checks the four entries on OK and leaves them in the
// remote address state; Cancel and the close box leave RemoteDialogResult at 1.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class StatusLine;
namespace qz4t {
struct RemoteState;
}

class Form5 : public QDialog {
    Q_OBJECT
public:
    // The number reported when an arrow key finds no text box to act on.
    static constexpr int kNoTextFailure = 438;

    Form5(qz4t::RemoteState& state, StatusLine& status, QWidget* parent = nullptr);

    QLineEdit* R_System = nullptr;
    QLineEdit* R_Digi = nullptr;
    QLineEdit* R_Target = nullptr;
    QLineEdit* R_PwSavOff = nullptr;
    QPushButton* RemoteOk = nullptr;
    QPushButton* RemoteCancel = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QLineEdit* makeBox(const char* name, const QString& accessibleName, int x, int y, int width,
                       int maxLength, bool centred);
    QLabel* makeLabel(const char* name, const QString& text, int x, int y, int width);
    // Key-down on the dialog, whatever control has the focus; true when the key is used up.
    bool dialogKeyDown(QKeyEvent* event);
    void focusInBox(QLineEdit* box, int caretBefore);
    void moveFocusLater(bool next);
    void setHint(const QString& text);
    void ok();
    void cancel();

    qz4t::RemoteState& state_;
    StatusLine& status_;
};
