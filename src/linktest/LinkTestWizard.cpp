/*
 * Runs a radio link test on three pages: keep the modem's configuration, send frames and judge
 * their echoes, put the configuration back. Step 1 is a chain in which a read leads to a save, the
 * save starts a timer, and the timer's tick starts a write. In Step 2 the same timer sets the
 * pace: each tick judges what has arrived and sends the next frame, until the start button's
 * caption says to stop. Step 3 loads the kept file, writes it to the modem and deletes it when the
 * modem is restored.
 */
#include "linktest/LinkTestWizard.h"

#include "app/Form1.h"
#include "app/StatusLine.h"
#include "files/ConfigFiles.h"
#include "link/LinkFrames.h"
#include "link/SerialPort.h"
#include "linktest/LinkTestStrip.h"
#include "model/ChannelTable.h"
#include "model/TextHelpers.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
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
#include <exception>

using namespace qz4t;

namespace {

// Positions and sizes below are given in twips and divided by this: 2460 becomes pixel 164.
constexpr int kTwipsPerPixel = 15;
// Page indexes in LTSSTab2, counted from 0.
constexpr int kStep2 = 1;
constexpr int kStep3 = 2;

const QColor kDarkRed(128, 0, 0);
const QColor kTargetPink(255, 198, 198);
const QColor kStoppingPink(255, 192, 192);

QString Text(std::string_view text) {
    // Latin-1 maps each byte to one character, so no byte is lost on the way to the screen.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view View(const QByteArray& bytes) {
    // Nothing is copied: the view is good only while the byte array lives and is not changed.
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Places a control at a position given in twips; a size of 0 keeps the control's own.
void Place(QWidget* widget, int x, int y, int width = 0, int height = 0) {
    // The size hint depends on the font, so the font has to be set before a control is placed
    // without a size of its own.
    QSize size = widget->sizeHint();
    if (width > 0) {
        size.setWidth(width / kTwipsPerPixel);
    }
    if (height > 0) {
        size.setHeight(height / kTwipsPerPixel);
    }
    widget->setGeometry(x / kTwipsPerPixel, y / kTwipsPerPixel, size.width(), size.height());
}

void SetPointSize(QWidget* widget, int points, bool bold = false) {
    QFont font = widget->font();
    font.setPointSize(points);
    font.setBold(bold);
    widget->setFont(font);
}

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    // The palette is copied and one role changed, so the other colours stay as they were.
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QLabel* MakeLabel(QWidget* page, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, page);
    label->setObjectName(QString::fromLatin1(name));
    SetPointSize(label, 12);
    label->setMouseTracking(true);
    return label;
}

// A label wrapped to `width` twips, as tall as its text needs.
QLabel* MakeWrappedLabel(QWidget* page, const char* name, const QString& caption, int x, int y,
                         int width) {
    QLabel* label = MakeLabel(page, name, caption);
    label->setWordWrap(true);
    label->setFixedWidth(width / kTwipsPerPixel);
    label->move(x / kTwipsPerPixel, y / kTwipsPerPixel);
    // Font, wrapping and width must be settled first, since the height follows from them.
    label->setFixedHeight(label->heightForWidth(label->width()));
    return label;
}

QPushButton* MakeButton(QWidget* page, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, page);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(caption);
    SetPointSize(button, 12);
    return button;
}

// A box that names itself after its heading for a screen reader.
QLineEdit* MakeAddressBox(QWidget* page, const char* name, const QString& accessibleName) {
    auto* box = new QLineEdit(page);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessibleName);
    box->setAlignment(Qt::AlignCenter);
    box->setMaxLength(kLinkTestAddressLength);
    // Moves are then reported without a button held down, which the hints in eventFilter need.
    box->setMouseTracking(true);
    SetPointSize(box, 12);
    return box;
}

QPlainTextEdit* MakeTextBox(QWidget* page, const char* name, const QString& accessibleName) {
    auto* box = new QPlainTextEdit(page);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessibleName);
    box->setMouseTracking(true);
    // A text edit gets its mouse events through its viewport, so tracking is needed there too.
    box->viewport()->setMouseTracking(true);
    SetPointSize(box, 12);
    return box;
}

// White framed centred label for a counter or a figure.
LinkTestFigure* MakeCounter(QWidget* page, const char* name, const QString& accessibleName) {
    auto* label = new LinkTestFigure(page);
    label->setObjectName(QString::fromLatin1(name));
    SetPointSize(label, 12);
    label->setMouseTracking(true);
    label->setAccessibleName(accessibleName);
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    // Without this the white set below would not be painted behind the text.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    return label;
}

void SetCaption(LinkTestFigure* label, const QString& text) {
    label->setFigure(text);
}

// The number of the failure being handled in a catch block.
int FailureNumber() {
    // Throws the current exception again to sort it by type. Called outside a catch block, this
    // would end the program.
    try {
        throw;
    } catch (const SerialFailure& failure) {
        return failure.number();
    } catch (...) {
        // Anything other than a serial failure is reported under one number.
        return kInternalFailure;
    }
}

QString CounterText(long long count) {
    return Text(NumberToText(count));
}

} // namespace

LinkTestWizard::LinkTestWizard(Form1& form, ConfigFiles& files, LinkTestLink& link,
                               QString tempFile, QObject* parent)
    : QObject(parent), form_(form), files_(files), link_(link), tempFile_(std::move(tempFile)),
      timer3_(new QTimer(this)) {
    setObjectName(QStringLiteral("LinkTestWizard"));
    timer3_->setObjectName(QStringLiteral("Timer3"));
    // Qt's default timers may be off by some percent; here the timer sets the time given to an
    // echo.
    timer3_->setTimerType(Qt::PreciseTimer);
    // One timer serves two purposes, the pause after the save and the pace of the test; tick tells
    // them apart.
    connect(timer3_, &QTimer::timeout, this, &LinkTestWizard::tick);
    buildStep1();
    buildStep2();
    buildStep3();
    for (QWidget* page : {form_.LTStep1, form_.LTStep2, form_.LTStep3}) {
        page->setMouseTracking(true);
        // The pages are watched once all three are built, because eventFilter uses the boxes of
        // Step 2.
        page->installEventFilter(this);
    }
    connect(&files_, &ConfigFiles::savedForLinkTest, this, &LinkTestWizard::savedForLinkTest);
    connect(&files_, &ConfigFiles::loadedForLinkTest, this, &LinkTestWizard::loadedForLinkTest);
    // Comes after the pages are built, as it sets controls on all of them.
    setStartValues();
    QSize pages;
    for (QWidget* page : {form_.LTStep1, form_.LTStep2, form_.LTStep3}) {
        // The tab widget must hold the widest and the tallest page. The first two ask for 769 by
        // 345 and 769 by 384 pixels.
        pages = pages.expandedTo(page->minimumSize());
    }
    form_.LTSSTab2->setMinimumSize(
        pages.width() + 8, pages.height() + form_.LTSSTab2->tabBar()->sizeHint().height() + 8);
    // The window keeps a fixed size, from now on one that also fits these pages: settled when
    // the window is first shown (before that the layouts do not know the pages' sizes).
    form_.installEventFilter(this);
}

// ---- Pages -----------------------------------------------------------------------------

void LinkTestWizard::buildStep1() {
    QWidget* page = form_.LTStep1;
    Label5 = MakeLabel(page, "Label5",
                       QStringLiteral("To check-up the radio link use the following instructions"));
    SetPointSize(Label5, 12, true);
    Label5->setFrameShape(QFrame::Box);
    Label5->setAutoFillBackground(true);
    QPalette palette = Label5->palette();
    palette.setColor(QPalette::WindowText, kDarkRed);
    palette.setColor(QPalette::Window, QColor(224, 224, 224));
    Label5->setPalette(palette);
    Place(Label5, 2460, 240);

    Label4 = MakeWrappedLabel(page, "Label4",
                              QStringLiteral("Switch off the power supply of the radio modem, "
                                             "connect pin 1 of power supply connector to pin 2 "
                                             "(+12V) and switch on the power supply"),
                              1680, 840, 8400);
    SetTextColour(Label4, kDarkRed);
    Label6 = MakeLabel(page, "Label6", QStringLiteral("Press \"OK\" button when done"));
    Place(Label6, 4200, 1680);
    LTSaveCfg = MakeButton(page, "LTSaveCfg", QStringLiteral("OK"));
    LTSaveCfg->setAccessibleDescription(QStringLiteral("Read and keep the modem's configuration"));
    Place(LTSaveCfg, 5160, 2190, 1095, 495);

    Line1 = new QFrame(page);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setGeometry(120 / kTwipsPerPixel, 2880 / kTwipsPerPixel, 11295 / kTwipsPerPixel, 2);

    Label22 = MakeWrappedLabel(page, "Label22",
                               QStringLiteral("Switch off the power supply, disconnect pin 1 from "
                                              "pin 2 of power supply connector and switch on the "
                                              "power supply"),
                               1920, 3120, 7920);
    SetTextColour(Label22, kDarkRed);
    Label29 = MakeLabel(page, "Label29", QStringLiteral("Press \"OK\" button when done"));
    Place(Label29, 3840, 3960);
    LTGoToPg2 = MakeButton(page, "LTGoToPg2", QStringLiteral("OK"));
    LTGoToPg2->setAccessibleDescription(QStringLiteral("Go on to the test"));
    Place(LTGoToPg2, 5160, 4470, 1095, 495);

    LTFrameMask = new QFrame(page);
    LTFrameMask->setObjectName(QStringLiteral("LTFrameMask"));
    LTFrameMask->setFrameShape(QFrame::NoFrame);
    // Covers pixels 200 to 337 from the top. The second instruction starts at 208 and its OK
    // button ends at 331, so both lie under it.
    Place(LTFrameMask, 120, 3000, 11295, 2055);
    // Must lie above the controls made before it.
    LTFrameMask->raise();

    connect(LTSaveCfg, &QPushButton::clicked, this, &LinkTestWizard::saveClicked);
    connect(LTGoToPg2, &QPushButton::clicked, this, &LinkTestWizard::goToPage2Clicked);
    page->setMinimumSize(11535 / kTwipsPerPixel, 5175 / kTwipsPerPixel);
}

void LinkTestWizard::buildStep2() {
    QWidget* page = form_.LTStep2;
    Label9 = MakeLabel(
        page, "Label9",
        QStringLiteral("Insert the Digipeaters address (if present) and the Target address"));
    Place(Label9, 2280, 270);
    Label7 = MakeLabel(page, "Label7", QStringLiteral("Digipeaters Address"));
    Place(Label7, 480, 660);
    // The boxes stand 48 pixels apart and are 33 wide, the first at 32, the second at 80. Their
    // left-to-right order is the array order that startTest passes on. They share one object name,
    // so a search by name does not tell them apart.
    for (int i = 0; i < kLinkTestDigiBoxes; ++i) {
        QLineEdit* box =
            MakeAddressBox(page, "LTDigiInput", QStringLiteral("Digipeater %1 address").arg(i + 1));
        Place(box, 480 + 720 * i, 990, 495, 285 + 60);
        LTDigiInput[static_cast<std::size_t>(i)] = box;
        box->installEventFilter(this);
    }
    Label8 = MakeLabel(page, "Label8", QStringLiteral("Target Address"));
    Place(Label8, 6840, 660);
    LTTargetInput = MakeAddressBox(page, "LTTargetInput", QStringLiteral("Target Address"));
    Place(LTTargetInput, 6840, 990, 495, 285 + 60);
    LTTargetInput->setAutoFillBackground(true);
    LTTargetInput->installEventFilter(this);
    connect(LTTargetInput, &QLineEdit::textChanged, this, &LinkTestWizard::targetChanged);

    Label10 = MakeLabel(page, "Label10", QStringLiteral("Text to transmit"));
    Place(Label10, 120, 1980);
    LTTextInput = MakeTextBox(page, "LTTextInput", QStringLiteral("Text to transmit"));
    Place(LTTextInput, 120, 2310, 11355, 525);
    // Keys and focus reach the edit itself, mouse events its viewport, so both are watched.
    LTTextInput->installEventFilter(this);
    LTTextInput->viewport()->installEventFilter(this);
    // The length is checked after each change of the text, so pasted text is covered as well as
    // typed text.
    connect(LTTextInput, &QPlainTextEdit::textChanged, this, &LinkTestWizard::limitText);

    Label11 = MakeLabel(page, "Label11", QStringLiteral("Received text"));
    Place(Label11, 120, 3060);
    LTTextOutput = MakeTextBox(page, "LTTextOutput", QStringLiteral("Received text"));
    LTTextOutput->setReadOnly(true);
    Place(LTTextOutput, 120, 3390, 11355, 525);
    LTTextOutput->installEventFilter(this);
    LTTextOutput->viewport()->installEventFilter(this);

    LTStartTest = MakeButton(page, "LTStartTest", Text(LinkTestText::StartTest));
    Place(LTStartTest, 840, 4350, 1815, 495);
    LTStartTest->setAutoFillBackground(true);
    LTCounterReset = MakeButton(page, "LTCounterReset", QStringLiteral("Counters Reset"));
    Place(LTCounterReset, 3120, 4350, 1815, 495);
    LTExitRestore = MakeButton(page, "LTExitRestore", QStringLiteral("Exit / Restore"));
    Place(LTExitRestore, 9480, 4350, 1815, 495);

    Label12 = MakeLabel(page, "Label12", QStringLiteral("Sent frame"));
    Place(Label12, 5280, 4020);
    LTTXCounter = MakeCounter(page, "LTTXCounter", QStringLiteral("Sent frame"));
    Place(LTTXCounter, 5280, 4350, 1575, 495);
    Label13 = MakeLabel(page, "Label13", QStringLiteral("Received frame"));
    Place(Label13, 7200, 4020);
    LTRXCounter = MakeCounter(page, "LTRXCounter", QStringLiteral("Received frame"));
    Place(LTRXCounter, 7200, 4350, 1575, 495);

    // What an installer reads off beside the counters.
    auto* lostTotal = MakeLabel(page, "LTLostTotalLabel", QStringLiteral("Lost, whole test"));
    Place(lostTotal, 840, 5040);
    LTLostTotal = MakeCounter(page, "LTLostTotal", QStringLiteral("Frames lost, whole test"));
    Place(LTLostTotal, 2880, 5010, 1050, 375);
    auto* lostRecent = MakeLabel(page, "LTLostRecentLabel", QStringLiteral("Lost, last 20"));
    Place(lostRecent, 4080, 5040);
    LTLostRecent = MakeCounter(page, "LTLostRecent", QStringLiteral("Frames lost, last 20 frames"));
    Place(LTLostRecent, 5880, 5010, 1050, 375);
    auto* roundTrip = MakeLabel(page, "LTRoundTripLabel", QStringLiteral("Round trip"));
    Place(roundTrip, 7080, 5040);
    LTRoundTrip =
        MakeCounter(page, "LTRoundTrip", QStringLiteral("Round trip of the last correct echo"));
    Place(LTRoundTrip, 8400, 5010, 1200, 375);
    LTFrameStrip = new LinkTestStrip(page);
    LTFrameStrip->setObjectName(QStringLiteral("LTFrameStrip"));
    LTFrameStrip->setAccessibleName(QStringLiteral("Recent frames"));
    LTFrameStrip->move(840 / kTwipsPerPixel, 5460 / kTwipsPerPixel);
    LTFrameStrip->resize(LTFrameStrip->sizeHint());
    lostTotal->setBuddy(LTLostTotal);

    connect(LTStartTest, &QPushButton::clicked, this, &LinkTestWizard::startTestClicked);
    connect(LTCounterReset, &QPushButton::clicked, this, &LinkTestWizard::counterResetClicked);
    // This just turns to the last page; nothing is written to the modem until OK is pressed there.
    connect(LTExitRestore, &QPushButton::clicked, this,
            [this] { form_.LTSSTab2->setCurrentIndex(kStep3); });
    page->setMinimumSize(11535 / kTwipsPerPixel, 5760 / kTwipsPerPixel);
}

void LinkTestWizard::buildStep3() {
    QWidget* page = form_.LTStep3;
    Label14 = MakeLabel(
        page, "Label14",
        QStringLiteral("In this page the data of the radiomodem are restored to the origin value"));
    Place(Label14, 1800, 750);
    Label15 = MakeWrappedLabel(page, "Label15",
                               QStringLiteral("Switch off the power supply of the radio modem, "
                                              "connect pin 1 of power supply connector to pin 2 "
                                              "(+12V) and switch on the power supply"),
                               1800, 1680, 8400);
    SetTextColour(Label15, kDarkRed);
    Label16 = MakeLabel(page, "Label16", QStringLiteral("Press \"OK\" button when done"));
    Place(Label16, 3840, 2910);
    LTRestoreCfg = MakeButton(page, "LTRestoreCfg", QStringLiteral("OK"));
    LTRestoreCfg->setAccessibleDescription(QStringLiteral("Write the kept configuration back"));
    Place(LTRestoreCfg, 5160, 3870, 1095, 495);
    connect(LTRestoreCfg, &QPushButton::clicked, this, &LinkTestWizard::restoreClicked);
}

void LinkTestWizard::setStartValues() {
    showMask(true);
    // No configuration has been kept yet. goToPage2Clicked enables the button.
    LTRestoreCfg->setEnabled(false);
    // Setting the text also runs limitText, which takes it as the last accepted text if it fits.
    LTTextInput->setPlainText(QStringLiteral("This is the string which is transmitted\r\n"));
    // Called directly, since a box that starts out empty sends no change signal.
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
    form_.selectLocalMode();
    // Marks the coming read as the one to save. Set before the read starts, so that a completion
    // finds it however soon it comes.
    savePending_ = true;
    link_.readModem();
}

void LinkTestWizard::readCompleted() {
    // A read that was not started by this page's button is not saved.
    if (!savePending_) {
        return;
    }
    savePending_ = false;
    files_.SaveForLinkTest(tempFile_);
}

void LinkTestWizard::linkIdleAgain() {
    // When a read ends without completing, the request is dropped; otherwise a later, unrelated
    // read would be saved over the kept file. A good read has to report readCompleted before the
    // link is reported idle.
    savePending_ = false;
}

void LinkTestWizard::savedForLinkTest() {
    // The write does not follow at once: tick starts it when this pause is over.
    timer3_->start(kAfterSaveMs);
}

void LinkTestWizard::configured() {
    // The modem now has the test configuration, so the second half of the page is uncovered.
    showMask(false);
}

void LinkTestWizard::goToPage2Clicked() {
    // From here on there is a kept configuration to restore.
    LTRestoreCfg->setEnabled(true);
    form_.LTSSTab2->setCurrentIndex(kStep2);
    // Stays disabled until restored enables it for another round.
    LTGoToPg2->setEnabled(false);
}

// ---- Step 2 ----------------------------------------------------------------------------

bool LinkTestWizard::testRunning() const {
    return running_;
}

void LinkTestWizard::startTestClicked() {
    // The caption is the state: it says Start while no test runs and also while one is stopping,
    // so a press in that last interval takes the test up again.
    if (LTStartTest->text() == Text(LinkTestText::StartTest)) {
        startTest();
    } else {
        stopTest();
    }
}

// Empties the box, shows the refusal and puts the cursor there for a new entry. The result is
// false in every case.
bool LinkTestWizard::refuseBox(QLineEdit* box) {
    box->setText(QString());
    form_.statusLine().setErrMsg1(Text(LinkTestText::AddressRefused));
    box->setFocus();
    return false;
}

void LinkTestWizard::startTest() {
    // The port belongs to a read or write still under way. A test being stopped (its last
    // tick still to come) goes on instead.
    if (!running_ && !link_.idle()) {
        // While a test runs this check is skipped, so the test does not lock itself out.
        return;
    }
    std::array<std::string, kLinkTestDigiBoxes> digis;
    for (std::size_t i = 0; i < digis.size(); ++i) {
        // The texts are passed as typed, blank ones included; CheckLinkTestAddresses decides which
        // count as digipeaters.
        digis[i] = LTDigiInput[i]->text().toStdString();
    }
    const LinkTestAddresses addresses =
        CheckLinkTestAddresses(LTTargetInput->text().toStdString(), digis);
    if (addresses.refusedBox) {
        // The refused box is given either as an index into LTDigiInput or as the special value
        // kTarget, which must be sorted out before it is used as an index.
        refuseBox(*addresses.refusedBox == LinkTestAddresses::kTarget
                      ? LTTargetInput
                      : LTDigiInput[static_cast<std::size_t>(*addresses.refusedBox)]);
        return;
    }
    if (BoxText(LTTextInput).isEmpty()) {
        // The replacement goes into the box, not just into the frame, because judgeReceived reads
        // the box again to know what to expect.
        LTTextInput->setPlainText(Text(LinkTestText::EmptyTextReplacement));
    }
    const QByteArray text = BoxText(LTTextInput).toLatin1();
    const std::string frame = qz4t::LinkTestFrame(link_.linkTestSysCode(), addresses.digipeaters,
                                                  addresses.target, View(text));
    // Built once per start; each tick sends these same bytes.
    frame_ = QByteArray(frame.data(), static_cast<qsizetype>(frame.size()));
    try {
        link_.openPort();
        // The wait follows from the frame's length, the number of digipeaters, the power saving
        // setting and the radio baud field in row 0 of the table.
        interval_ =
            LinkTestIntervalMs(frame.size(), static_cast<int>(addresses.digipeaters.size()),
                               link_.linkTestPwSavOff(), form_.model().table.at(0, BaudRadioField));
        // A test taken up again before its last tick is still running and has already claimed the
        // link.
        if (!running_) {
            running_ = true;
            link_.setTestRunning(true);
        }
        sendFrame();
    } catch (...) {
        // Also covers a failed open, before the test counts as running. failTest puts the controls
        // back in both cases.
        failTest(FailureNumber(), true);
        return;
    }
    // The echo is compared with this box, so a change during the test would make good echoes count
    // as lost.
    LTTextInput->setReadOnly(true);
    LTExitRestore->setEnabled(false);
    LTCounterReset->setEnabled(false);
    // Set after the first frame went out without failing. tick goes on sending as long as the
    // caption is not Start.
    LTStartTest->setText(Text(LinkTestText::StopTest));
    LTStartTest->setAccessibleName(LTStartTest->text());
    // Clears the pink left by a stop that was taken back.
    setStartButtonColour(false);
}

void LinkTestWizard::stopTest() {
    // The timer is left running: the next tick still judges the last frame and then ends the test.
    // The pink button shows that this is under way.
    LTStartTest->setText(Text(LinkTestText::StartTest));
    LTStartTest->setAccessibleName(LTStartTest->text());
    setStartButtonColour(true);
}

void LinkTestWizard::sendFrame() {
    link_.readAll(); // stale input is discarded
    link_.write(frame_);
    // Started after the write returns, so the round trip does not include the call itself.
    sentAt_.start();
    // Otherwise a frame without an arrival of its own could take over the time of the frame before
    // it.
    arrivedAfterMs_.reset();
    frameInFlight_ = true;
    // A set override takes the place of the calculated interval.
    timer3_->start(periodOverride_ ? *periodOverride_ : static_cast<int>(interval_));
    // Reached when the write did not throw, so failed sends are not counted.
    ++txCount_;
    showCounters();
}

void LinkTestWizard::bytesArrived() {
    if (frameInFlight_ && sentAt_.isValid()) {
        // Each arrival replaces the last, so what remains is the time of the final bytes: arrivals
        // after 180 and 212 ms give 212.
        arrivedAfterMs_ = sentAt_.elapsed();
    }
}

void LinkTestWizard::judgeReceived(const QByteArray& received) {
    // Converted just as in startTest, so that sent and expected bytes are formed alike.
    const QByteArray text = BoxText(LTTextInput).toLatin1();
    const long long target =
        static_cast<long long>(NumericValue(LTTargetInput->text().toStdString()));
    const LinkTestEcho echo = JudgeEcho(View(received), target, View(text));
    // A wrong or missing echo leaves the previous text in the box and the counter as it was.
    if (echo.correct) {
        LTTextOutput->setPlainText(
            QString::fromLatin1(echo.text.data(), static_cast<qsizetype>(echo.text.size())));
        ++rxCount_;
        showCounters();
    }
    // Clearing the flag makes each frame enter the statistics once. An empty input is not a
    // correct echo, so silence is recorded as a loss.
    if (frameInFlight_) {
        frameInFlight_ = false;
        // A lost frame has no round trip, even if some bytes did arrive.
        stats_.record(echo.correct, echo.correct ? arrivedAfterMs_ : std::nullopt);
        showFigures();
    }
}

void LinkTestWizard::tick() {
    // The timer repeats by itself; stopping it here makes each tick a single one, and sendFrame
    // starts it again.
    timer3_->stop();
    // The tick after the save (a running test keeps its own ticks whatever the page shows).
    if (!running_ && form_.linkTestStep() == LinkTestStep::Step1 &&
        QApplication::focusWidget() == LTSaveCfg) {
        // Disabled before the write starts, so that OK cannot begin another read on top of it.
        // restored enables it again.
        LTSaveCfg->setEnabled(false);
        link_.writeTableToModem(LinkTestStep::Step1);
        return;
    }
    try {
        // Judged before looking at the caption, so the last frame of a test being stopped still
        // counts.
        judgeReceived(link_.readAll());
        if (running_ && LTStartTest->text() != Text(LinkTestText::StartTest)) {
            sendFrame();
            return;
        }
    } catch (...) {
        // A failure of the read or of the next send ends the test and shows its number in the
        // status line.
        failTest(FailureNumber(), false);
        return;
    }
    endTest();
}

void LinkTestWizard::testCancelled() {
    // Harmless when no test is running.
    if (!running_) {
        return;
    }
    LTStartTest->setText(Text(LinkTestText::StartTest));
    LTStartTest->setAccessibleName(LTStartTest->text());
    // The frame on its way is not judged: it stays in the sent counter but does not enter the loss
    // figures. The link buttons are left as they are.
    endTest(false);
}

void LinkTestWizard::endTest(bool releaseLink) {
    timer3_->stop();
    // An echo that comes in after this is not recorded against the ended test.
    frameInFlight_ = false;
    setStartButtonColour(false);
    LTTextInput->setReadOnly(false);
    LTCounterReset->setEnabled(true);
    LTExitRestore->setEnabled(true);
    // Cleared before the link is released, so that anything reacting to the release finds the test
    // over.
    running_ = false;
    if (releaseLink) {
        link_.setTestRunning(false);
    }
}

void LinkTestWizard::failTest(int number, bool starting) {
    form_.statusLine().setErrMsg1(
        Text(PortFailureMessage(starting ? LinkStep::ReadCommand : LinkStep::AnswerTimer, number)));
    // With the caption back at Start, the next press begins a new test.
    LTStartTest->setText(Text(LinkTestText::StartTest));
    LTStartTest->setAccessibleName(LTStartTest->text());
    endTest();
}

void LinkTestWizard::counterResetClicked() {
    txCount_ = 0;
    rxCount_ = 0;
    // Counters and statistics are cleared together, so that the percentages fit the counts shown.
    // The button is disabled during a test.
    stats_.reset();
    showCounters();
    showFigures();
    LTTextOutput->clear();
}

void LinkTestWizard::showCounters() {
    SetCaption(LTTXCounter, CounterText(txCount_));
    SetCaption(LTRXCounter, CounterText(rxCount_));
}

void LinkTestWizard::showFigures() {
    SetCaption(LTLostTotal, Text(PercentText(stats_.lostPercent())));
    SetCaption(LTLostRecent, Text(PercentText(stats_.recentLostPercent())));
    const std::optional<long long> roundTrip = stats_.lastRoundTripMs();
    // Shows a dash when there is no round trip to report.
    SetCaption(LTRoundTrip,
               roundTrip ? QStringLiteral("%1 ms").arg(*roundTrip) : QStringLiteral("-"));
    LTFrameStrip->setFrames(stats_.recent());
}

void LinkTestWizard::setStartButtonColour(bool pink) {
    QPalette palette = LTStartTest->palette();
    palette.setColor(QPalette::Button,
                     pink ? kStoppingPink : QApplication::palette().color(QPalette::Button));
    LTStartTest->setPalette(palette);
}

void LinkTestWizard::targetChanged() {
    QPalette palette = LTTargetInput->palette();
    // An empty target is marked pink because the test cannot do without it, while digipeater boxes
    // may stay blank.
    palette.setColor(QPalette::Base, LTTargetInput->text().isEmpty()
                                         ? kTargetPink
                                         : QApplication::palette().color(QPalette::Base));
    LTTargetInput->setPalette(palette);
}

void LinkTestWizard::limitText() {
    const QString text = BoxText(LTTextInput);
    // The line break counts as two characters, as it does in the frame: "ab", a break and "cd"
    // make 6.
    if (text.size() <= kLinkTestTextLength) {
        lastText_ = text;
        return;
    }
    // Longer than the box takes: the edit is undone (a paste included).
    QSignalBlocker block(LTTextInput);
    // The blocker above keeps this change from calling limitText again.
    LTTextInput->setPlainText(lastText_);
    // Replacing the text puts the cursor at the start; typing should go on at the end.
    LTTextInput->moveCursor(QTextCursor::End);
}

QString LinkTestWizard::BoxText(const QPlainTextEdit* box) {
    QString text = box->toPlainText();
    // The edit keeps a bare line feed whatever it was given, so the carriage return is put back:
    // "ab\n" becomes "ab\r\n".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// ---- Step 3 ----------------------------------------------------------------------------

void LinkTestWizard::restoreClicked() {
    // A running read or write keeps the port, and a second press has no effect meanwhile.
    if (!link_.idle()) {
        return;
    }
    form_.selectLocalMode();
    // The port may have closed since Step 1 (a cable pulled during the test): it is opened
    // again here, so that the kept configuration can still go back.
    try {
        link_.openPort();
    } catch (...) {
        form_.statusLine().setErrMsg1(
            Text(PortFailureMessage(LinkStep::WriteTableToModem, FailureNumber())));
        return;
    }
    // The write does not follow here: it waits for the signal that leads to loadedForLinkTest, so
    // the table holds the kept configuration by then.
    files_.LoadForLinkTest(tempFile_);
}

void LinkTestWizard::loadedForLinkTest() {
    link_.writeTableToModem(LinkTestStep::Step3);
}

void LinkTestWizard::restored() {
    // Puts the pages back to the state in which Step 1 can begin again.
    LTSaveCfg->setEnabled(true);
    LTGoToPg2->setEnabled(true);
    showMask(true);
    LTRestoreCfg->setEnabled(false);
    // The modem has its own configuration back: the kept copy has done its work.
    QFile::remove(tempFile_);
}

// ---- Events ----------------------------------------------------------------------------

void LinkTestWizard::showMask(bool shown) {
    LTFrameMask->setVisible(shown);
    // What the mask covers is also out of reach of the keyboard and of a screen reader.
    for (QWidget* covered : {static_cast<QWidget*>(Label22), static_cast<QWidget*>(Label29),
                             static_cast<QWidget*>(LTGoToPg2)}) {
        // Shown exactly when the mask is not.
        covered->setVisible(!shown);
    }
}

void LinkTestWizard::fitWindow() {
    // Fonts and style must be applied before anything is measured.
    form_.ensurePolished();
    // Starting from the present size means that the window can grow but not shrink.
    QSize window = form_.size();
    const int shown = form_.SSTab1->currentIndex();
    for (int tab = 0; tab < form_.SSTab1->count(); ++tab) {
        // Each page is made current in turn, so that its controls count in the size hint.
        form_.SSTab1->setCurrentIndex(tab);
        // The layout requests waiting in the queue are handled now; otherwise the hint below could
        // still be the old one.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window = window.expandedTo(form_.sizeHint());
    }
    // The page the user had is shown again before the size is fixed.
    form_.SSTab1->setCurrentIndex(shown);
    form_.setFixedSize(window);
}

bool LinkTestWizard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The window is dealt with first and apart, so its own mouse events do not clear the hint
    // further down.
    if (watched == &form_) {
        if (type == QEvent::Show && !fitted_) {
            // Set before fitting, so that a further show event does not start it again.
            fitted_ = true;
            fitWindow();
        }
        return QObject::eventFilter(watched, event);
    }
    QWidget* box = nullptr;
    // Events of a viewport are treated as those of its text box, so the code below compares with
    // the box alone.
    if (watched == LTTextInput->viewport()) {
        box = LTTextInput;
    } else if (watched == LTTextOutput->viewport()) {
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
        QString hint;
        if (box == LTTargetInput) {
            hint = QStringLiteral("Insert the target address");
        } else if (addressBox) {
            hint = QStringLiteral(
                "Insert the digipeaters addresses in the exact order. Leave blank if not used");
        } else if (box == LTTextInput) {
            hint = QStringLiteral("Insert here the text which will be sent");
        } else if (box == LTTextOutput) {
            hint = QStringLiteral("The received text is shown here");
        } else if (type == QEvent::MouseMove && box != nullptr) {
            // The bare page of LTSSTab2, not one of its controls.
            const auto* move = static_cast<QMouseEvent*>(event);
            // The hint is cleared where the page has no control under the pointer; over a control
            // it stays.
            if (box->childAt(move->position().toPoint()) == nullptr) {
                form_.statusLine().setInfo(Form1::LinkTestTab, QString());
            }
            break;
        } else {
            break;
        }
        form_.statusLine().setInfo(Form1::LinkTestTab, hint);
        break;
    }
    case QEvent::FocusIn:
        if (addressBox) {
            auto* line = static_cast<QLineEdit*>(box);
            if (!line->hasSelectedText()) {
                // Selecting waits until the current event is done, since the click that gave the
                // focus would otherwise set the cursor and drop the selection. Focus and selection
                // are tested again because either may have changed by then. With the box as
                // context, the call is dropped if the box is gone.
                QTimer::singleShot(0, line, [line] {
                    if (line->hasFocus() && !line->hasSelectedText()) {
                        line->selectAll();
                    }
                });
            }
        } else if (box == LTTextInput && !LTTextInput->textCursor().hasSelection()) {
            // The same delay as for the address boxes, for the same reason.
            QTimer::singleShot(0, LTTextInput, [this] {
                if (LTTextInput->hasFocus() && !LTTextInput->textCursor().hasSelection()) {
                    LTTextInput->selectAll();
                }
            });
        }
        break;
    case QEvent::KeyPress:
        // The box for received text is left out, as it is read-only.
        if (addressBox || box == LTTextInput) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                return true; // swallowed: no new line, no beep
            }
        }
        break;
    case QEvent::MouseButtonPress:
        // A left click empties the received text; the event still goes on to the box.
        if (box == LTTextOutput && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            LTTextOutput->clear();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
