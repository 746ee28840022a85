/*
 * Checks the dialog's boxes into a request and hands an exchange made from it to the link engine.
 * The exchange answers by signals: a wait restarts the countdown text, a finished target is kept
 * in `rows_`, and the end clears `running_`. While that pointer is set the boxes are read-only,
 * Start is off and no row can be read. Targets that answered also get a table row and go into the
 * CSV. Choosing a row copies the address kept in `shown_` into the shared remote state, then calls
 * the window's read.
 */
#include "ui/survey/SurveyDialog.h"

#include "core/remote/RemoteEntries.h"
#include "core/remote/SurveyTargets.h"
#include "link/engine/LinkEngine.h"
#include "link/files/FileStore.h"
#include "link/port/TextBytes.h"
#include "ui/base/Accessibility.h"
#include "ui/base/Announcer.h"
#include "ui/base/StatusLine.h"
#include "ui/base/UiServices.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QStringList kHeadings{QStringLiteral("Target"), QStringLiteral("Band"),
                            QStringLiteral("Model"), QStringLiteral("Reply time (ms)")};

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Enter in a dialog presses an auto-default button; without this, Enter in a box or on a table
    // row could set off a button as well.
    button->setAutoDefault(false);
    return button;
}

} // namespace

SurveyDialog::SurveyDialog(const Parts& parts, QWidget* parent)
    : QDialog(parent), parts_(parts), countdown_(new QTimer(this)),
      announcer_(new Announcer(this)) {
    setObjectName(QStringLiteral("SurveyDialog"));
    setWindowTitle(QStringLiteral("Find Modems"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    R_System = addBox(form, "R_System", QStringLiteral("Remote System code"), 3);
    // 31 characters hold the longest valid list: eight addresses of three digits and seven commas
    // (8 * 3 + 7).
    R_Digi = addBox(form, "R_Digi",
                    QStringLiteral("Digipeaters address (8 max), separated by comma"), 31);
    R_Targets =
        addBox(form, "R_Targets", QStringLiteral("Target addresses (e.g. 1-30 or 5,7,40-45)"), 200);
    R_Targets->setText(QStringLiteral("1-30"));
    R_PwSavOff = addBox(form, "R_PwSavOff", QStringLiteral("Remote PwSavOff"), 3);

    auto* buttons = new QHBoxLayout;
    SurveyStart = Button(this, "SurveyStart", QStringLiteral("&Start"));
    // Alt+S belongs to Start, so Stop takes Alt+T.
    SurveyStop = Button(this, "SurveyStop", QStringLiteral("S&top"));
    SurveyExport = Button(this, "SurveyExport", QStringLiteral("&Export..."));
    auto* close = Button(this, "SurveyClose", QStringLiteral("&Close"));
    for (QPushButton* button : {SurveyStart, SurveyStop, SurveyExport, close}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    SurveyMessage = new QLabel(this);
    SurveyMessage->setObjectName(QStringLiteral("SurveyMessage"));
    SurveyMessage->setWordWrap(true);
    MarkValueLabel(SurveyMessage, QStringLiteral("Message"));
    layout->addWidget(SurveyMessage);

    SurveyProgress = new QProgressBar(this);
    SurveyProgress->setObjectName(QStringLiteral("SurveyProgress"));
    SurveyProgress->setAccessibleName(QStringLiteral("Survey progress"));
    // Qt shows a range of 0 to 0 as a busy animation, so the bar at rest gets 0 to 1 with the
    // value 0.
    SurveyProgress->setRange(0, 1);
    SurveyProgress->setValue(0);
    SurveyProgress->setFormat(QString());
    layout->addWidget(SurveyProgress);
    layout->addWidget(makeResults(), 1);

    // The last modem found, in words (a screen reader hears each through the announcer).
    SurveyFound = new QLabel(this);
    SurveyFound->setObjectName(QStringLiteral("SurveyFound"));
    MarkValueLabel(SurveyFound, QStringLiteral("Modem found"));
    layout->addWidget(SurveyFound);

    connect(SurveyStart, &QPushButton::clicked, this, &SurveyDialog::start);
    connect(SurveyStop, &QPushButton::clicked, this, &SurveyDialog::stop);
    connect(SurveyExport, &QPushButton::clicked, this, &SurveyDialog::exportCsv);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // The time left is shown in whole seconds; two ticks a second keep the text at most about half
    // a second late.
    countdown_->setInterval(500);
    connect(countdown_, &QTimer::timeout, this, &SurveyDialog::showLeft);
    connect(&parts_.engine, &LinkEngine::idleChanged, this, &SurveyDialog::followIdle);
    // The signal tells of later changes only, so the state at the start is set by hand.
    followIdle(parts_.engine.idle());
}

QTableWidget* SurveyDialog::makeResults() {
    SurveyResults = new QTableWidget(0, kHeadings.size(), this);
    SurveyResults->setObjectName(QStringLiteral("SurveyResults"));
    SurveyResults->setAccessibleName(QStringLiteral("Modems found"));
    SurveyResults->setHorizontalHeaderLabels(kHeadings);
    SurveyResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    SurveyResults->setSelectionMode(QAbstractItemView::SingleSelection);
    SurveyResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SurveyResults->verticalHeader()->setVisible(false);
    SurveyResults->horizontalHeader()->setStretchLastSection(true);
    SurveyResults->setMinimumSize(520, 180);
    // Enter or a double-click on a row.
    connect(SurveyResults, &QTableWidget::activated, this,
            [this](const QModelIndex& index) { readRow(index.row()); });
    return SurveyResults;
}

QLineEdit* SurveyDialog::addBox(QFormLayout* form, const char* name, const QString& label,
                                int maxLength) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(label);
    box->setMaxLength(maxLength);
    form->addRow(label, box);
    return box;
}

void SurveyDialog::showEvent(QShowEvent* event) {
    // A show event also comes when a minimized window is restored, and the boxes must then keep
    // the values of the survey that runs. The target range is not refilled, so it stays as typed
    // from one opening to the next.
    if (!running()) {
        R_System->setText(qz4t::Text(parts_.remote.RemoteSystemText));
        R_Digi->setText(qz4t::Text(parts_.remote.RemoteDigiText));
        R_PwSavOff->setText(parts_.remote.RemotePwSavOffText.empty()
                                ? QStringLiteral("0")
                                : qz4t::Text(parts_.remote.RemotePwSavOffText));
    }
    QDialog::showEvent(event);
}

void SurveyDialog::closeEvent(QCloseEvent* event) {
    stop();
    QDialog::closeEvent(event);
}

void SurveyDialog::reject() {
    // Escape arrives here and not first as a close event, so the stop is needed in both places.
    stop();
    QDialog::reject();
}

// The message goes to the dialog, the screen reader and the status line alike. The box is emptied
// and gets the focus, so the user can type a new entry at once.
void SurveyDialog::refuse(QLineEdit* box, const QString& message) {
    box->clear();
    SurveyMessage->setText(message);
    announcer_->announce(message);
    parts_.status.setErrMsg1(message);
    box->setFocus();
}

// The address dialog's checks in its order, the target list in the target's place.
bool SurveyDialog::checked(SurveyRequest& request) {
    const std::string system = R_System->text().toStdString();
    const std::string digi = R_Digi->text().toStdString();
    const std::string pwSavOff = R_PwSavOff->text().toStdString();
    // The check wants a single target, so a fixed "1" fills that place and the real list is parsed
    // separately below. A failure in the digipeaters or PwSavOff is held back until the targets
    // have passed: with both wrong, the user hears of the targets first.
    const qz4t::RemoteEntryCheck check = qz4t::CheckRemoteEntries(system, digi, "1", pwSavOff);
    if (check.failed == qz4t::RemoteBox::System) {
        refuse(R_System, qz4t::Text(check.message));
        return false;
    }
    const qz4t::TargetList targets = qz4t::ParseTargetList(R_Targets->text().toStdString());
    if (!targets.ok) {
        refuse(R_Targets, qz4t::Text(targets.error));
        return false;
    }
    if (check.failed != qz4t::RemoteBox::None) {
        refuse(check.failed == qz4t::RemoteBox::PwSavOff ? R_PwSavOff : R_Digi,
               qz4t::Text(check.message));
        return false;
    }
    request.systemText = system;
    request.digiText = digi;
    request.digiBlock = check.digiBlock;
    request.pwSavOffText = pwSavOff;
    request.targets = targets.targets;
    request.portNumber = parts_.comPort ? parts_.comPort() : 1;
    return true;
}

void SurveyDialog::start() {
    SurveyRequest request;
    // checked() comes last because a refusal empties a box and moves the focus, which must not
    // happen when no survey could start anyway.
    if (running() || !parts_.engine.idle() || !checked(request)) {
        return;
    }
    SurveyMessage->clear();
    rows_.clear();
    SurveyResults->setRowCount(0);
    shown_ = request;
    auto exchange = std::make_unique<SurveyExchange>(request);
    // The exchange itself is handed to the engine below; this plain pointer serves for the
    // connections and tells which survey is the current one.
    SurveyExchange* survey = exchange.get();
    SurveyProgress->setRange(0, static_cast<int>(request.targets.size()));
    SurveyProgress->setValue(0);
    connect(survey, &SurveyExchange::waiting, this,
            [this](int index, int count, int, int, qint64 leftMs) {
                SurveyProgress->setRange(0, count);
                SurveyProgress->setValue(index);
                leftMs_ = leftMs;
                since_.start();
                showLeft();
            });
    connect(survey, &SurveyExchange::targetDone, this, &SurveyDialog::found);
    connect(survey, &SurveyExchange::ended, this, [this, survey](bool) {
        // Only the current survey may end the dialog's running state; an end from any other
        // exchange is ignored.
        if (running_ != survey) {
            return;
        }
        running_ = nullptr;
        countdown_->stop();
        // `rows_` holds the targets reported done, not those asked for: a survey of 30 stopped
        // after 5 with 2 answers reads "2 of 5 targets answered".
        int answered = 0;
        for (const SurveyResult& r : rows_) {
            answered += r.answered ? 1 : 0;
        }
        SurveyProgress->setValue(SurveyProgress->maximum());
        SurveyProgress->setFormat(
            QStringLiteral("%1 of %2 targets answered").arg(answered).arg(rows_.size()));
        followIdle(parts_.engine.idle());
    });
    // Set before run(), so that signals sent while run() is still at work count as this survey's;
    // showLeft() and the end handler would ignore them otherwise.
    running_ = survey;
    countdown_->start();
    if (!parts_.engine.run(std::move(exchange), SurveyExchange::portUse(request.portNumber))) {
        // The engine did not take the survey. The pointer is cleared without being used, as the
        // exchange need not outlive this method.
        running_ = nullptr;
        countdown_->stop();
    }
    followIdle(parts_.engine.idle());
}

void SurveyDialog::stop() {
    if (running()) {
        // This only asks for the end: `running_` stays set, and the boxes read-only, until the
        // exchange reports that it ended.
        parts_.engine.cancel();
    }
}

void SurveyDialog::showLeft() {
    if (!running()) {
        return;
    }
    // The last figure from the exchange less the time since it came, never below zero. With 4200
    // ms reported and 1700 ms gone, 2500 ms remain, and (2500 + 999) / 1000 rounds up to 3 s.
    const qint64 left = std::max<qint64>(0, leftMs_ - (since_.isValid() ? since_.elapsed() : 0));
    // The bar's value is the number of targets before the one waited for, hence the + 1: value 4
    // of 30 reads "Target 5 of 30".
    SurveyProgress->setFormat(QStringLiteral("Target %1 of %2 · at most %3 s left")
                                  .arg(SurveyProgress->value() + 1)
                                  .arg(SurveyProgress->maximum())
                                  .arg((left + 999) / 1000));
}

void SurveyDialog::found(const SurveyResult& result) {
    // Silent targets are kept too, for the count at the end, but get no table row.
    rows_.push_back(result);
    SurveyProgress->setValue(static_cast<int>(rows_.size()));
    if (!result.answered) {
        return;
    }
    const int row = SurveyResults->rowCount();
    SurveyResults->insertRow(row);
    const QString model = qz4t::Text(qz4t::SurveyModelName(result.band));
    const QStringList cells{QString::number(result.target), QString::number(result.band), model,
                            QString::number(result.replyMs)};
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        // A table row's number is no index into `rows_`, which also holds the silent targets, so
        // the cells carry the target and readRow() takes it from there.
        item->setData(Qt::UserRole, result.target);
        SurveyResults->setItem(row, column, item);
    }
    SurveyResults->resizeColumnsToContents();
    // The model name keeps its runs of spaces in the table; the spoken sentence has them reduced
    // to one.
    const QString heard = QStringLiteral("Modem at target %1: band %2, %3, reply in %4 ms")
                              .arg(result.target)
                              .arg(result.band)
                              .arg(model.simplified())
                              .arg(result.replyMs);
    SurveyFound->setText(heard);
    announcer_->announce(heard);
}

void SurveyDialog::readRow(int row) {
    const QTableWidgetItem* item = SurveyResults->item(row, 0);
    if (!item || running() || !parts_.engine.idle()) {
        return;
    }
    qz4t::RemoteState& remote = parts_.remote;
    // Taken from the request that filled the table, not from the boxes, which may have been edited
    // since.
    remote.RemoteSystemText = shown_.systemText;
    remote.RemoteDigiText = shown_.digiText;
    remote.DigiAddressBlock = shown_.digiBlock;
    remote.RemoteTargetText = std::to_string(item->data(Qt::UserRole).toInt());
    remote.RemotePwSavOffText = shown_.pwSavOffText;
    remote.RemoteAttempt = 0;
    // The state is left as a confirmed address dialog would leave it; all of it must be in place
    // before readModem() uses it.
    remote.RemoteDialogResult = qz4t::RemoteState::kDialogConfirmed;
    if (parts_.readModem) {
        parts_.readModem();
    }
}

void SurveyDialog::exportCsv() {
    std::vector<qz4t::SurveyRow> rows;
    for (const SurveyResult& r : rows_) {
        if (r.answered) {
            rows.push_back({r.target, r.answered, r.band, r.replyMs});
        }
    }
    const std::optional<QString> name =
        ChooseExportName(parts_.ui, QStringLiteral("*.csv"), QStringLiteral(".csv"));
    // No name chosen: nothing is written and no message appears.
    if (!name) {
        return;
    }
    const QString failure =
        FileStore::save(*name, QByteArray::fromStdString(qz4t::SurveyCsv(rows)));
    if (!failure.isEmpty()) {
        parts_.ui.messageBox(failure, QStringLiteral("Find Modems"), UiServices::Icon::Critical);
    }
}

// Besides the engine's signal, start() and the end handler call this, because `running_` can
// change without a change of idle.
void SurveyDialog::followIdle(bool idle) {
    // While a survey runs the engine is busy; Start waits for the link to be idle.
    SurveyStart->setEnabled(idle && !running());
    SurveyStop->setEnabled(running());
    for (QLineEdit* box : {R_System, R_Digi, R_Targets, R_PwSavOff}) {
        // Read-only and not disabled, so the values can still be focused, read and copied during a
        // survey.
        box->setReadOnly(running());
    }
}
