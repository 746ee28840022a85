#pragma once
// Tools > Find Modems...: the survey of the radio network in the window. It takes the address
// dialog's system code, digipeaters and PwSavOff (with its checks and messages) and a target
// range, runs the survey on the link engine (Start, Stop), shows how far it got and the time
// left at most, and lists each modem that answers (target, band, model, reply time) as the
// answers come; a screen reader hears each one. Enter or a double-click on a row leaves that
// modem's address as the address dialog's remembered values and reads it into the grid with
// the window's remote read. "Export..." writes the list as CSV.

#include "link/survey/SurveyExchange.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class Announcer;
class LinkEngine;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;
class StatusLine;
class UiServices;
namespace qz4t {
struct RemoteState;
}

class SurveyDialog : public QDialog {
    Q_OBJECT
public:
    struct Parts {
        LinkEngine& engine;
        qz4t::RemoteState& remote; // the address dialog's remembered values
        StatusLine& status;
        UiServices& ui;
        std::function<int()> comPort;
        // The window's remote read of the address now in `remote` (confirmed), into the grid.
        std::function<void()> readModem;
    };

    SurveyDialog(const Parts& parts, QWidget* parent = nullptr);

    QLineEdit* R_System = nullptr;
    QLineEdit* R_Digi = nullptr;
    QLineEdit* R_Targets = nullptr;
    QLineEdit* R_PwSavOff = nullptr;
    QPushButton* SurveyStart = nullptr;
    QPushButton* SurveyStop = nullptr;
    QPushButton* SurveyExport = nullptr;
    QProgressBar* SurveyProgress = nullptr;
    QTableWidget* SurveyResults = nullptr;
    QLabel* SurveyMessage = nullptr;
    QLabel* SurveyFound = nullptr;

    // What the dialog tells a screen reader at once (each modem found, a refusal).
    Announcer& announcer() const { return *announcer_; }

    // A survey of this dialog runs.
    bool running() const { return running_ != nullptr; }
    // The request of the survey the table shows.
    const SurveyRequest& shownRequest() const { return shown_; }

    // The boxes start from the address dialog's remembered values.
    void showEvent(QShowEvent* event) override;
    // Closing the dialog (its close box, Close, Escape) stops a survey that runs.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    void start();
    void stop();
    void exportCsv();
    // The modem of `row` into the grid (Enter, double-click).
    void readRow(int row);

private:
    QLineEdit* addBox(class QFormLayout* form, const char* name, const QString& label,
                      int maxLength);
    QTableWidget* makeResults();
    bool checked(SurveyRequest& request);
    void refuse(QLineEdit* box, const QString& message);
    void found(const SurveyResult& result);
    void showLeft();
    void followIdle(bool idle);

    Parts parts_;
    SurveyExchange* running_ = nullptr;
    SurveyRequest shown_;
    std::vector<SurveyResult> rows_;
    QElapsedTimer since_;
    qint64 leftMs_ = 0;
    QTimer* countdown_ = nullptr;
    Announcer* announcer_ = nullptr;
};
