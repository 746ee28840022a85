#include "ui/linktest/LinkTestWizard.h"

#include "core/link/LinkFrames.h"
#include "core/model/ChannelTable.h"
#include "core/model/TextHelpers.h"
#include "link/engine/LinkEngine.h"
#include "link/files/FileStore.h"
#include "link/linktest/LinkTestSession.h"
#include "link/port/SerialPort.h"
#include "link/port/TextBytes.h"
#include "ui/base/Announcer.h"
#include "ui/base/StatusLine.h"
#include "ui/base/Theme.h"
#include "ui/base/UiServices.h"
#include "ui/files/ConfigFiles.h"
#include "ui/linktest/LinkTestStrip.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

using namespace qz4t;

namespace {

constexpr int kStep2 = 1;

void SetCaption(LinkTestFigure* label, const QString& text) {
    label->setFigure(text);
}

QString CounterText(long long count) {
    return Text(NumberToText(count));
}

} // namespace

LinkTestWizard::LinkTestWizard(const Parts& parts, ConfigFiles& files, LinkTestLink& link,
                               LinkTestSession& session, QString tempFile, QObject* parent)
    : QObject(parent), parts_(parts), files_(files), link_(link), session_(session),
      tempFile_(std::move(tempFile)), afterSave_(new QTimer(this)) {
    setObjectName(QStringLiteral("LinkTestWizard"));
    afterSave_->setObjectName(QStringLiteral("LTAfterSave"));
    afterSave_->setSingleShot(true);
    connect(afterSave_, &QTimer::timeout, this, &LinkTestWizard::tick);
    connect(&session_, &LinkTestSession::frameSent, this, &LinkTestWizard::showCounters);
    connect(&session_, &LinkTestSession::echoed, this, [this](const QByteArray& text) {
        if (built_) {
            LTTextOutput->setPlainText(QString::fromLatin1(text));
        }
        showCounters();
    });
    connect(&session_, &LinkTestSession::judged, this, &LinkTestWizard::frameJudged);
    connect(&session_, &LinkTestSession::countersReset, this, [this] {
        showCounters();
        showFigures();
    });
    connect(&session_, &LinkTestSession::ended, this, &LinkTestWizard::testEnded);
    sizePages();
    // The controls are built as LTSSTab2 is first shown (by whatever brings "Link Test"
    // forward), before anything of the tab is drawn.
    parts_.tabs.steps->installEventFilter(this);
    // The window keeps a fixed size, from now on one that also fits these pages: settled when
    // the window is first shown (before that the layouts do not know the pages' sizes).
    parts_.window->installEventFilter(this);
}

QString LinkTestWizard::OwnTempFile(const QString& path, QString* notice) {
    QString refusal;
    const QString own = FileStore::ownFile(path, &refusal);
    if (notice) {
        notice->clear();
        if (!refusal.isEmpty()) {
            *notice = own.isEmpty() ? refusal
                                    : refusal + QStringLiteral(": the link test uses \"") +
                                          QFileInfo(own).fileName() + QLatin1Char('"');
        }
    }
    return own;
}

void LinkTestWizard::setStartValues() {
    showMask(maskShown_);
    showRestoredNote(restoredNoteShown_);
    showProgressBars();
    LTRestoreCfg->setEnabled(false);
    LTTextInput->setPlainText(Text(LinkTestText::InitialText));
    targetChanged();
    setStartButtonColour(false);
    showCounters();
    showFigures();
}

// ---- Step 1 ----------------------------------------------------------------------------

void LinkTestWizard::saveClicked() {
    if (!link_.idle()) {
        return;
    }
    // A link put in place of the file since is not the kept configuration, nor written
    // through: a fresh file takes its place. This OK only says so (the read's messages would
    // cover it at once); the next goes on.
    QString notice;
    const QString own = OwnTempFile(tempFile_, &notice);
    if (!notice.isEmpty()) {
        parts_.status.setErrMsg1(notice);
        if (!own.isEmpty()) {
            tempFile_ = own;
        }
        return;
    }
    // A kept configuration that no Step 3 has put back may be the only copy of a modem's own
    // configuration: it is replaced only when the user says so.
    if (QFileInfo::exists(tempFile_)) {
        const UiServices::Answer answer = parts_.ui.messageBox(
            QStringLiteral("A link test did not restore the configuration of its modem. It is "
                           "kept in\n%1\nReplace it with the configuration of the modem now "
                           "connected?")
                .arg(QDir::toNativeSeparators(tempFile_)),
            QStringLiteral("Link Test"), UiServices::Icon::Information, UiServices::Buttons::YesNo,
            UiServices::Answer::No);
        if (answer != UiServices::Answer::Yes) {
            return;
        }
    }
    parts_.mode.selectLocal();
    showRestoredNote(false);
    savePending_ = true;
    link_.readModem();
}

void LinkTestWizard::readCompleted() {
    if (!savePending_) {
        return;
    }
    savePending_ = false;
    if (files_.SaveForLinkTest(tempFile_) && parts_.tabs.shown() == LinkTestStep::Step1) {
        savedForLinkTest();
    }
}

void LinkTestWizard::linkIdleAgain() {
    savePending_ = false;
    ownWrite_ = false;
    hideProgress();
    if (configuring_) {
        // The test configuration did not get into the modem whole: "Step 3" can still put
        // the kept configuration back (OK of "Step 1" stays off, so that the kept copy is not
        // replaced by a modem half in its test configuration).
        configuring_ = false;
        LTRestoreCfg->setEnabled(true);
    }
}

void LinkTestWizard::savedForLinkTest() {
    configurePending_ = true;
    afterSave_->start(kAfterSaveMs);
}

void LinkTestWizard::configured() {
    configuring_ = false;
    showMask(false);
    // OK of "Step 1" went off with the write: the keyboard goes on to the OK now shown.
    if (built_ && parts_.tabs.shown() == LinkTestStep::Step1) {
        LTGoToPg2->setFocus(Qt::TabFocusReason);
    }
}

void LinkTestWizard::goToPage2Clicked() {
    LTRestoreCfg->setEnabled(true);
    parts_.tabs.steps->setCurrentIndex(kStep2);
    LTGoToPg2->setEnabled(false);
}

// ---- Step 2 ----------------------------------------------------------------------------

bool LinkTestWizard::testRunning() const {
    return session_.running();
}

void LinkTestWizard::startTestClicked() {
    if (LTStartTest->text() == Text(LinkTestText::StartTest)) {
        startTest();
    } else {
        stopTest();
    }
}

bool LinkTestWizard::refuseBox(QLineEdit* box) {
    box->setText(QString());
    parts_.status.setErrMsg1(Text(LinkTestText::AddressRefused));
    box->setFocus();
    return false;
}

void LinkTestWizard::startTest() {
    // The port belongs to a read or write still under way. A test being stopped (its last
    // tick still to come) goes on instead.
    if (!session_.running() && !link_.idle()) {
        return;
    }
    std::array<std::string, kLinkTestDigiBoxes> digis;
    for (std::size_t i = 0; i < digis.size(); ++i) {
        digis[i] = LTDigiInput[i]->text().toStdString();
    }
    const LinkTestAddresses addresses =
        CheckLinkTestAddresses(LTTargetInput->text().toStdString(), digis);
    if (addresses.refusedBox) {
        refuseBox(*addresses.refusedBox == LinkTestAddresses::kTarget
                      ? LTTargetInput
                      : LTDigiInput[static_cast<std::size_t>(*addresses.refusedBox)]);
        return;
    }
    if (BoxText(LTTextInput).isEmpty()) {
        LTTextInput->setPlainText(Text(LinkTestText::EmptyTextReplacement));
    }
    LinkTestRun run;
    run.sysCode = link_.linkTestSysCode();
    run.digipeaters = addresses.digipeaters;
    run.target = addresses.target;
    run.text = BoxText(LTTextInput).toLatin1();
    run.pwSavOff = link_.linkTestPwSavOff();
    run.baudRadio = parts_.model.table.at(0, BaudRadioField);
    run.portNumber = link_.portNumber();
    if (!session_.start(run)) {
        return; // a port failure, told by the link; a test that was stopping has ended
    }
    LTTextInput->setReadOnly(true);
    LTExitRestore->setEnabled(false);
    LTCounterReset->setEnabled(false);
    setStartCaption(LinkTestText::StopTest);
    setStartButtonColour(false);
    judgedSinceAnnounced_ = 0;
}

void LinkTestWizard::stopTest() {
    session_.stop();
    setStartCaption(LinkTestText::StartTest);
    setStartButtonColour(true);
}

void LinkTestWizard::setStartCaption(std::string_view caption) {
    const QString text = Text(caption);
    if (LTStartTest->text() == text) {
        return;
    }
    LTStartTest->setText(text);
    LTStartTest->setAccessibleName(text);
    // A screen reader is not told of a button's new name: the change is announced.
    parts_.status.announcer().announce(text);
}

void LinkTestWizard::frameJudged() {
    showFigures();
    // While the test runs its figures are announced every few seconds (so many frames).
    const long long period = std::max<long long>(1, session_.LinkTestInterval());
    const long long every = std::max<long long>(1, kAnnounceEveryMs / period);
    if (session_.running() && ++judgedSinceAnnounced_ >= every) {
        announceFigures();
    }
}

void LinkTestWizard::announceFigures(const QString& before) {
    judgedSinceAnnounced_ = 0;
    QStringList figures;
    if (!before.isEmpty()) {
        figures << before;
    }
    for (const LinkTestFigure* figure :
         {LTTXCounter, LTRXCounter, LTLostTotal, LTLostRecent, LTRoundTrip}) {
        figures << figure->figureName() + QLatin1Char(' ') + figure->text().trimmed();
    }
    parts_.status.announcer().announce(figures.join(QStringLiteral(", ")));
}

void LinkTestWizard::tick() {
    if (!configurePending_) {
        session_.tick();
        return;
    }
    afterSave_->stop();
    configurePending_ = false;
    if (!built_) {
        return; // no save without the pages
    }
    // The tick after the save (a running test keeps its own ticks whatever the page shows).
    // "Step 1" still shown: the test configuration goes into the modem. The step follows the
    // wizard's own state, not the focus: OK pressed by a screen reader's action, or the
    // keyboard gone elsewhere meanwhile, changes nothing.
    if (!session_.running() && parts_.tabs.shown() == LinkTestStep::Step1) {
        LTSaveCfg->setEnabled(false);
        configuring_ = true;
        ownWrite_ = true;
        link_.writeTableToModem(LinkTestStep::Step1);
    }
}

void LinkTestWizard::testEnded() {
    if (!built_) {
        return;
    }
    setStartCaption(LinkTestText::StartTest);
    setStartButtonColour(false);
    LTTextInput->setReadOnly(false);
    LTCounterReset->setEnabled(true);
    LTExitRestore->setEnabled(true);
    // Once at the end: what the test came to, with the button's caption again. The announcer
    // speaks only the newest of what comes close together, and a Stop Test pressed just before
    // the last tick has announced the caption a moment ago.
    announceFigures(LTStartTest->text());
}

void LinkTestWizard::counterResetClicked() {
    session_.resetCounters();
    LTTextOutput->clear();
}

void LinkTestWizard::showCounters() {
    if (!built_) {
        return;
    }
    SetCaption(LTTXCounter, CounterText(session_.LinkTestTxCount()));
    SetCaption(LTRXCounter, CounterText(session_.LinkTestRxCount()));
}

void LinkTestWizard::showFigures() {
    if (!built_) {
        return;
    }
    const LinkTestStatistics& stats = session_.statistics();
    SetCaption(LTLostTotal, Text(PercentText(stats.lostPercent())));
    SetCaption(LTLostRecent, Text(PercentText(stats.recentLostPercent())));
    const std::optional<long long> roundTrip = stats.lastRoundTripMs();
    SetCaption(LTRoundTrip,
               roundTrip ? QStringLiteral("%1 ms").arg(*roundTrip) : QStringLiteral("-"));
    LTFrameStrip->setFrames(stats.recent());
}

void LinkTestWizard::setStartButtonColour(bool pink) {
    Theme::PaintStartButton(LTStartTest, pink);
}

void LinkTestWizard::targetChanged() {
    Theme::PaintTargetBox(LTTargetInput, LTTargetInput->text().isEmpty());
    // Echoes are judged against the box as it stands.
    session_.setEchoTarget(
        static_cast<long long>(NumericValue(LTTargetInput->text().toStdString())));
}

void LinkTestWizard::limitText() {
    const QString text = BoxText(LTTextInput);
    if (text.size() <= kLinkTestTextLength) {
        lastText_ = text;
        return;
    }
    // Longer than the box takes: the edit is undone (a paste included).
    QSignalBlocker block(LTTextInput);
    LTTextInput->setPlainText(lastText_);
    LTTextInput->moveCursor(QTextCursor::End);
}

QString LinkTestWizard::BoxText(const QPlainTextEdit* box) {
    QString text = box->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// ---- Step 3 ----------------------------------------------------------------------------

void LinkTestWizard::restoreClicked() {
    if (!link_.idle()) {
        return;
    }
    parts_.mode.selectLocal();
    showRestoredNote(false);
    // The port may have closed since Step 1 (a cable pulled during the test): it is opened
    // again here, so that the kept configuration can still go back.
    try {
        link_.openPort();
    } catch (...) {
        parts_.status.setErrMsg1(
            Text(PortFailureMessage(LinkStep::WriteTableToModem, CurrentFailureNumber())));
        return;
    }
    if (files_.LoadForLinkTest(tempFile_) && parts_.tabs.shown() == LinkTestStep::Step3) {
        ownWrite_ = true;
        link_.writeTableToModem(LinkTestStep::Step3);
    }
}

void LinkTestWizard::restored() {
    // The modem has its own configuration back: the kept copy has done its work.
    FileStore::remove(tempFile_);
    showMask(true);
    showRestoredNote(true);
    if (built_) { // pages built later start so anyway
        LTSaveCfg->setEnabled(true);
        LTGoToPg2->setEnabled(true);
        LTRestoreCfg->setEnabled(false);
    }
}

// ---- Events ----------------------------------------------------------------------------

void LinkTestWizard::showMask(bool shown) {
    maskShown_ = shown;
    if (!built_) {
        return;
    }
    LTFrameMask->setVisible(shown);
    // What the mask covers is also out of reach of the keyboard and of a screen reader.
    for (QWidget* covered : {static_cast<QWidget*>(Label22), static_cast<QWidget*>(Label29),
                             static_cast<QWidget*>(LTGoToPg2)}) {
        covered->setVisible(!shown);
    }
}

void LinkTestWizard::showRestoredNote(bool shown) {
    restoredNoteShown_ = shown;
    if (built_) {
        LTRestoredNote->setVisible(shown);
    }
}

bool LinkTestWizard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == parts_.tabs.steps) {
        if (type == QEvent::Show) {
            buildPages();
        }
        return QObject::eventFilter(watched, event);
    }
    if (watched == parts_.window) {
        if (type == QEvent::Show && !fitted_) {
            fitted_ = true;
            fitWindow();
        }
        return QObject::eventFilter(watched, event);
    }
    return controlEvent(watched, event);
}

void LinkTestWizard::focusEntered(QWidget* box, bool addressBox) {
    // The hint follows the keyboard focus as it follows the mouse.
    if (const QString hint = hintFor(box); !hint.isEmpty()) {
        parts_.status.setInfo(LinkTestTab, hint);
    }
    if (addressBox) {
        auto* line = static_cast<QLineEdit*>(box);
        if (!line->hasSelectedText()) {
            QTimer::singleShot(0, line, [line] {
                if (line->hasFocus() && !line->hasSelectedText()) {
                    line->selectAll();
                }
            });
        }
    } else if (box == LTTextInput && !LTTextInput->textCursor().hasSelection()) {
        QTimer::singleShot(0, LTTextInput, [this] {
            if (LTTextInput->hasFocus() && !LTTextInput->textCursor().hasSelection()) {
                LTTextInput->selectAll();
            }
        });
    }
}

bool LinkTestWizard::controlEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A text box's viewport is known by its parent (the only child of a box that is watched):
    // viewport() must not be called while a box is being destroyed and its children with it.
    QWidget* box = nullptr;
    if (watched->parent() == LTTextInput) {
        box = LTTextInput;
    } else if (watched->parent() == LTTextOutput) {
        box = LTTextOutput;
    } else {
        box = qobject_cast<QWidget*>(watched);
    }
    const bool addressBox =
        box == LTTargetInput ||
        std::find(LTDigiInput.begin(), LTDigiInput.end(), box) != LTDigiInput.end();
    switch (type) {
    case QEvent::MouseMove:
    case QEvent::Enter: {
        const QString hint = hintFor(box);
        if (!hint.isEmpty()) {
            parts_.status.setInfo(LinkTestTab, hint);
        } else if (type == QEvent::MouseMove && box != nullptr) {
            // The bare page of LTSSTab2, not one of its controls.
            const auto* move = static_cast<QMouseEvent*>(event);
            if (box->childAt(move->position().toPoint()) == nullptr) {
                parts_.status.setInfo(LinkTestTab, QString());
            }
        }
        break;
    }
    case QEvent::FocusIn:
        focusEntered(box, addressBox);
        break;
    case QEvent::KeyPress:
        if (addressBox || box == LTTextInput) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                return true; // swallowed: no new line, no beep
            }
        }
        break;
    case QEvent::MouseButtonPress:
        if (box == LTTextOutput && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            LTTextOutput->clear();
        }
        break;
    default:
        break;
    }
    return false;
}
