// The pages of the link test wizard: every label, box and button of "Step 1", "Step 2" and
// "Step 3" at its place, and the window's size that fits them.

#include "ui/linktest/LinkTestWizard.h"

#include "core/model/ChannelTable.h"
#include "link/linktest/LinkTestSession.h"
#include "link/port/TextBytes.h"
#include "ui/base/Accessibility.h"
#include "ui/base/Theme.h"
#include "ui/base/Twips.h"
#include "ui/linktest/LinkTestStrip.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

using namespace qz4t;

namespace {

// Zero-based index in the steps tab control.
constexpr int kStep3 = 2;

// The least sizes of "Step 1" and "Step 2" in twips ("Step 3" fits inside them).
constexpr int kPageWidth = 11535;
// The lowest control of Step 1 is LTFrameMask, which ends at 3000 + 2055 = 5055 twips.
constexpr int kStep1Height = 5175;
// LTFrameStrip starts at 5460 twips and takes its height from its size hint; a taller strip or
// another row below it needs a larger value here.
constexpr int kStep2Height = 5760;

// Steps 1 and 3 both have the modem put into its configuration state first.
QString PowerCycleInstruction() {
    return QStringLiteral("Switch off the power supply of the radio modem, connect pin 1 of power "
                          "supply connector to pin 2 (+12V) and switch on the power supply");
}

// The modem back to its normal state, after the configuration is written.
QString ReleaseInstruction() {
    return QStringLiteral("Switch off the power supply, disconnect pin 1 from pin 2 of power "
                          "supply connector and switch on the power supply");
}

// Places a control at a position given in twips; a size of 0 keeps the control's own.
void Place(QWidget* widget, int x, int y, int width = 0, int height = 0) {
    // The hint is read once, so font, frame and caption must be set before the call; a longer text
    // set later does not widen the control. Width and height are overridden separately, so one can
    // be given and the other left to the hint.
    QSize size = widget->sizeHint();
    if (width > 0) {
        size.setWidth(width / kTwipsPerPixel);
    }
    if (height > 0) {
        size.setHeight(height / kTwipsPerPixel);
    }
    widget->setGeometry(x / kTwipsPerPixel, y / kTwipsPerPixel, size.width(), size.height());
}

// Bold is set on every call: leaving the argument out also turns an earlier bold off.
void SetPointSize(QWidget* widget, int points, bool bold = false) {
    QFont font = widget->font();
    font.setPointSize(points);
    font.setBold(bold);
    widget->setFont(font);
}

QLabel* MakeLabel(QWidget* page, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, page);
    label->setObjectName(QString::fromLatin1(name));
    SetPointSize(label, 12);
    // Without tracking, mouse moves over the label would be reported only while a button is held
    // down.
    label->setMouseTracking(true);
    return label;
}

// A label wrapped to `width` twips, as tall as its text needs.
QLabel* MakeWrappedLabel(QWidget* page, const char* name, const QString& caption, int x, int y,
                         int width) {
    // The order matters: MakeLabel sets the font and the width is fixed before heightForWidth is
    // asked, since both decide where the lines break. The height is then fixed too, so a longer
    // text set later would be cut off.
    QLabel* label = MakeLabel(page, name, caption);
    label->setWordWrap(true);
    label->setFixedWidth(width / kTwipsPerPixel);
    label->move(x / kTwipsPerPixel, y / kTwipsPerPixel);
    label->setFixedHeight(label->heightForWidth(label->width()));
    return label;
}

QPushButton* MakeButton(QWidget* page, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, page);
    button->setObjectName(QString::fromLatin1(name));
    // Once set, the accessible name no longer follows the caption: code that changes the button's
    // text and wants it announced has to set this name as well.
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
    // Holds for text set by code too: QLineEdit cuts it at this length.
    box->setMaxLength(kLinkTestAddressLength);
    box->setMouseTracking(true);
    SetPointSize(box, 12);
    return box;
}

QPlainTextEdit* MakeTextBox(QWidget* page, const char* name, const QString& accessibleName) {
    auto* box = new QPlainTextEdit(page);
    box->setObjectName(QString::fromLatin1(name));
    // A box one line high has no room for scroll arrows; the keys and the wheel still scroll.
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setAccessibleName(accessibleName);
    // Tab moves on to the next control, as in every other box; a tab character is not typed.
    box->setTabChangesFocus(true);
    box->setMouseTracking(true);
    // The viewport is a widget of its own with its own tracking flag, and it is the one under the
    // mouse, so setting the flag on the box alone is not enough.
    box->viewport()->setMouseTracking(true);
    SetPointSize(box, 12);
    return box;
}

// How far the read or write of a page has come: channels done of eight, hidden while idle.
QProgressBar* MakeProgress(QWidget* page, const char* name, int x, int y) {
    auto* bar = new QProgressBar(page);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setAccessibleName(QStringLiteral("Progress"));
    // Must agree with the clamp in showProgress, because QProgressBar ignores a value outside its
    // range.
    bar->setRange(0, kChannelCount);
    bar->setValue(0);
    bar->setTextVisible(false);
    Place(bar, x, y, 3000, 375);
    // An explicit hide also marks the bar as hidden on purpose, so neither the page's show nor the
    // loop at the end of buildPages brings it up.
    bar->hide();
    return bar;
}

// White framed centred label for a counter or a figure.
LinkTestFigure* MakeCounter(QWidget* page, const char* name, const QString& accessibleName) {
    auto* label = new LinkTestFigure(accessibleName, page);
    label->setObjectName(QString::fromLatin1(name));
    SetPointSize(label, 12);
    label->setMouseTracking(true);
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    Theme::PaintFigure(label);
    return label;
}

} // namespace

// ---- Pages -----------------------------------------------------------------------------

void LinkTestWizard::sizePages() {
    parts_.tabs.pages[0]->setMinimumSize(kPageWidth / kTwipsPerPixel,
                                         kStep1Height / kTwipsPerPixel);
    parts_.tabs.pages[1]->setMinimumSize(kPageWidth / kTwipsPerPixel,
                                         kStep2Height / kTwipsPerPixel);
    QSize pages;
    // Width and height are maximised separately. Both sized pages are equally wide, and Step 2
    // decides the height with 5760 twips against 5175, unless Step 3 has been given a larger
    // minimum.
    for (QWidget* page : parts_.tabs.pages) {
        pages = pages.expandedTo(page->minimumSize());
    }
    // The tab bar takes its height from the tab control, so it is added on top; otherwise the
    // pages would get less than their minimum.
    parts_.tabs.steps->setMinimumSize(
        pages.width() + 8, pages.height() + parts_.tabs.steps->tabBar()->sizeHint().height() + 8);
}

void LinkTestWizard::buildPages() {
    // The controls are made once. The flag is set before the builders run, so a call that comes
    // back here from inside them returns as well.
    if (built_) {
        return;
    }
    built_ = true;
    // From here on the pages and the input boxes carry the event filter instead of the tab
    // control. Qt ignores the removal when the filter is not installed.
    parts_.tabs.steps->removeEventFilter(this);
    buildStep1();
    buildStep2();
    buildStep3();
    for (QWidget* page : parts_.tabs.pages) {
        page->setMouseTracking(true);
        page->installEventFilter(this);
    }
    // Needs the controls of all three pages, so it follows the builders. It precedes the loop
    // below so that a control it hides is recognised there and stays hidden.
    setStartValues();
    // A control made inside a page already shown stays hidden until shown itself: each one is
    // shown as the page's show would have, unless it was hidden on purpose.
    for (QWidget* page : parts_.tabs.pages) {
        // A page not shown yet needs no help: Qt shows its children together with it.
        if (!page->isVisible()) {
            continue;
        }
        // Direct children are enough, since showing a control also shows what lies inside it, such
        // as the viewport of a text box.
        for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!control->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
                control->show();
            }
        }
    }
}

void LinkTestWizard::buildStep1() {
    QWidget* page = parts_.tabs.pages[0];
    Label5 = MakeLabel(page, "Label5",
                       QStringLiteral("To check-up the radio link use the following instructions"));
    // The bold font and the frame both change the size hint, so they come before Place.
    SetPointSize(Label5, 12, true);
    Label5->setFrameShape(QFrame::Box);
    Theme::PaintFramedInstruction(Label5);
    Place(Label5, 2460, 240);

    Label4 = MakeWrappedLabel(page, "Label4", PowerCycleInstruction(), 1680, 840, 8400);
    Theme::PaintInstruction(Label4);
    Label6 = MakeLabel(page, "Label6", QStringLiteral("Press \"OK\" button when done"));
    Place(Label6, 4200, 1680);
    LTSaveCfg = MakeButton(page, "LTSaveCfg", QStringLiteral("OK"));
    // Several buttons of the wizard are named just "OK"; the description tells them apart for a
    // screen reader.
    LTSaveCfg->setAccessibleDescription(QStringLiteral("Read and keep the modem's configuration"));
    Place(LTSaveCfg, 5160, 2190, 1095, 495);

    Line1 = new QFrame(page);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    // Set directly rather than through Place because the height of 2 is in pixels, while the other
    // values are twips.
    Line1->setGeometry(120 / kTwipsPerPixel, 2880 / kTwipsPerPixel, 11295 / kTwipsPerPixel, 2);

    Label22 = MakeWrappedLabel(page, "Label22", ReleaseInstruction(), 1920, 3120, 7920);
    Theme::PaintInstruction(Label22);
    Label29 = MakeLabel(page, "Label29", QStringLiteral("Press \"OK\" button when done"));
    Place(Label29, 3840, 3960);
    LTGoToPg2 = MakeButton(page, "LTGoToPg2", QStringLiteral("OK"));
    LTGoToPg2->setAccessibleDescription(QStringLiteral("Go on to the test"));
    Place(LTGoToPg2, 5160, 4470, 1095, 495);

    // Lies over the lower part of the page, from 3000 to 5055 twips, where the release instruction
    // starts at 3120 and LTGoToPg2 ends at 4470 + 495 = 4965. While it is shown it takes the mouse
    // clicks meant for that button. raise() keeps it above the controls made before it, so a
    // control added to this area later must be made earlier in the method or be followed by
    // another raise().
    LTFrameMask = new QFrame(page);
    LTFrameMask->setObjectName(QStringLiteral("LTFrameMask"));
    LTFrameMask->setFrameShape(QFrame::NoFrame);
    Place(LTFrameMask, 120, 3000, 11295, 2055);
    LTFrameMask->raise();

    // Starts to the right of LTSaveCfg, which ends at 5160 + 1095 = 6255 twips.
    LTProgress1 = MakeProgress(page, "LTProgress1", 6480, 2250);

    connect(LTSaveCfg, &QPushButton::clicked, this, &LinkTestWizard::saveClicked);
    connect(LTGoToPg2, &QPushButton::clicked, this, &LinkTestWizard::goToPage2Clicked);
}

void LinkTestWizard::buildStep2() {
    QWidget* page = parts_.tabs.pages[1];
    Label9 = MakeLabel(
        page, "Label9",
        QStringLiteral("Insert the Digipeaters address (if present) and the Target address"));
    Place(Label9, 2280, 270);
    Label7 = MakeLabel(page, "Label7", QStringLiteral("Digipeaters Address"));
    Place(Label7, 480, 660);
    // The boxes start 720 twips apart and are 495 wide, so 225 stay free between them: the first
    // is at 480, the second at 1200. The target box at 6840 limits the row: a ninth box would end
    // at 480 + 5760 + 495 = 6735, and a tenth would start at 6960, on top of it.
    for (int i = 0; i < kLinkTestDigiBoxes; ++i) {
        QLineEdit* box =
            MakeAddressBox(page, "LTDigiInput", QStringLiteral("Digipeater %1 address").arg(i + 1));
        Place(box, 480 + 720 * i, 990, 495, 285 + 60);
        // The boxes share one object name, so the place in this array is what tells them apart;
        // hintFor searches it too.
        LTDigiInput[static_cast<std::size_t>(i)] = box;
        box->installEventFilter(this);
    }
    Label8 = MakeLabel(page, "Label8", QStringLiteral("Target Address"));
    Place(Label8, 6840, 660);
    LTTargetInput = MakeAddressBox(page, "LTTargetInput", QStringLiteral("Target Address"));
    Place(LTTargetInput, 6840, 990, 495, 285 + 60);
    LTTargetInput->setAutoFillBackground(true);
    LTTargetInput->installEventFilter(this);
    // Connected before setStartValues runs, so a change of the text made there reaches
    // targetChanged as well.
    connect(LTTargetInput, &QLineEdit::textChanged, this, &LinkTestWizard::targetChanged);

    Label10 = MakeLabel(page, "Label10", QStringLiteral("Text to transmit"));
    Place(Label10, 120, 1980);
    LTTextInput = MakeTextBox(page, "LTTextInput", QStringLiteral("Text to transmit"));
    Place(LTTextInput, 120, 2310, 11355, 525);
    LTTextInput->installEventFilter(this);
    // Mouse events go to the viewport, key and focus events to the box itself; the filter has to
    // sit on both to see them all.
    LTTextInput->viewport()->installEventFilter(this);
    // QPlainTextEdit has no maximum length of its own, so the text is checked after each change. A
    // correction made in limitText emits textChanged again, so it must leave a text within the
    // limit alone or it would call itself without end.
    connect(LTTextInput, &QPlainTextEdit::textChanged, this, &LinkTestWizard::limitText);

    Label11 = MakeLabel(page, "Label11", QStringLiteral("Received text"));
    Place(Label11, 120, 3060);
    LTTextOutput = MakeTextBox(page, "LTTextOutput", QStringLiteral("Received text"));
    // Read-only stops typing, but the text can still be set by code and scrolled, selected and
    // copied by the user.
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
    LTFrameStrip = new LinkTestStrip(QStringLiteral("Recent frames"), page);
    LTFrameStrip->setObjectName(QStringLiteral("LTFrameStrip"));
    LTFrameStrip->move(840 / kTwipsPerPixel, 5460 / kTwipsPerPixel);
    // The size hint is already in pixels and must not be divided like the position above.
    LTFrameStrip->resize(LTFrameStrip->sizeHint());
    lostTotal->setBuddy(LTLostTotal);

    connect(LTStartTest, &QPushButton::clicked, this, &LinkTestWizard::startTestClicked);
    connect(LTCounterReset, &QPushButton::clicked, this, &LinkTestWizard::counterResetClicked);
    // The click restores nothing by itself: it brings Step 3 forward, where the OK button runs
    // restoreClicked.
    connect(LTExitRestore, &QPushButton::clicked, this,
            [this] { parts_.tabs.steps->setCurrentIndex(kStep3); });
}

void LinkTestWizard::buildStep3() {
    QWidget* page = parts_.tabs.pages[2];
    Label14 = MakeLabel(
        page, "Label14",
        QStringLiteral("In this page the data of the radiomodem are restored to the origin value"));
    Place(Label14, 1800, 750);
    Label15 = MakeWrappedLabel(page, "Label15", PowerCycleInstruction(), 1800, 1680, 8400);
    Theme::PaintInstruction(Label15);
    Label16 = MakeLabel(page, "Label16", QStringLiteral("Press \"OK\" button when done"));
    Place(Label16, 3840, 2910);
    LTRestoreCfg = MakeButton(page, "LTRestoreCfg", QStringLiteral("OK"));
    LTRestoreCfg->setAccessibleDescription(QStringLiteral("Write the kept configuration back"));
    Place(LTRestoreCfg, 5160, 3870, 1095, 495);
    // Ends at 3930 + 375 = 4305 twips, above the note that starts at 4560.
    LTProgress3 = MakeProgress(page, "LTProgress3", 6480, 3930);
    // After the restore the modem is still in its configuration state: the same words as the
    // second instruction of "Step 1" take it out. Announced as it appears.
    LTRestoredNote =
        MakeWrappedLabel(page, "LTRestoredNote", ReleaseInstruction(), 1800, 4560, 8400);
    Theme::PaintInstruction(LTRestoredNote);
    MarkValueLabel(LTRestoredNote, QStringLiteral("Restored"));
    SetAccessibleAlert(LTRestoredNote, true);
    // Hidden explicitly, so it does not come up with the page and has to be shown by a call of its
    // own.
    LTRestoredNote->hide();
    connect(LTRestoreCfg, &QPushButton::clicked, this, &LinkTestWizard::restoreClicked);
}

void LinkTestWizard::showProgress(int linkChannel) {
    if (session_.running()) {
        return; // the test's frames are not a read or write
    }
    // A value outside the range is moved to the nearest bound: -1 becomes 0, which still shows the
    // bar, only empty.
    progress_ = std::clamp(linkChannel, 0, kChannelCount);
    showProgressBars();
}

void LinkTestWizard::hideProgress() {
    // An empty progress_ hides the bars, which a value of 0 would not do.
    progress_.reset();
    showProgressBars();
}

void LinkTestWizard::showProgressBars() {
    // Progress can be reported before the pages are built, when there are no bars to update;
    // progress_ keeps the value all the same.
    if (!built_) {
        return;
    }
    // Both bars follow the one value, so it does not matter here which page started the exchange.
    for (QProgressBar* bar : {LTProgress1, LTProgress3}) {
        bar->setValue(progress_.value_or(0));
        bar->setVisible(progress_.has_value());
    }
}

QString LinkTestWizard::hintFor(const QWidget* box) const {
    // Ruled out first, because a control pointer that is still null would otherwise match a null
    // box.
    if (box == nullptr) {
        return QString();
    }
    if (box == LTTargetInput) {
        return QStringLiteral("Insert the target address");
    }
    // The digipeater boxes share one hint, so being found anywhere in the array is enough.
    if (std::find(LTDigiInput.begin(), LTDigiInput.end(), box) != LTDigiInput.end()) {
        return QStringLiteral(
            "Insert the digipeaters addresses in the exact order. Leave blank if not used");
    }
    if (box == LTTextInput) {
        return QStringLiteral("Insert here the text which will be sent");
    }
    if (box == LTTextOutput) {
        return QStringLiteral("The received text is shown here");
    }
    // Anything else has no hint. That includes the viewport of a text box: a caller that gets an
    // event from a viewport has to pass the box it belongs to.
    return QString();
}

void LinkTestWizard::fitWindow() {
    // Every page of both tab controls counts in their size hints, the hidden ones too: no page
    // needs to be brought forward for it.
    parts_.window->ensurePolished();
    // Takes the larger value in each direction, so the window can grow here but not shrink: a size
    // of 800 x 600 and a hint of 760 x 640 give 800 x 640. The fixed size also keeps the user from
    // resizing the window; a later call can still enlarge it, as it sets both limits anew.
    parts_.window->setFixedSize(parts_.window->size().expandedTo(parts_.window->sizeHint()));
}
