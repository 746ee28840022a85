#include "ui/shell/Form1.h"

#include "ui/base/Twips.h"

#include "ui/base/Accessibility.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/ScreenFit.h"
#include "ui/base/StatusLine.h"
#include "ui/base/Theme.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// `caption` may mark its mnemonic with '&'; the accessible name is the caption as shown.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    return button;
}

QAction* makeAction(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// The look both labels of a status line share: bordered, centred, 12 points, 375 twips high.
template <typename Label> Label* makeStatusLabel(QWidget* parent, const char* name, bool bold) {
    auto* label = new Label(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(12);
    font.setBold(bold);
    label->setFont(font);
    label->setFixedHeight(Twips(375));
    return label;
}

// Message label: bold dark green, opaque so that it covers the help label beneath it.
ClickableLabel* makeMessageLabel(QWidget* parent, const char* name) {
    auto* label = makeStatusLabel<ClickableLabel>(parent, name, true);
    // Hidden until there is a message (as the load leaves it): laying out the tabs then does
    // not measure, and so load, the bold font at start.
    label->hide();
    Theme::PaintMessageLabel(label);
    label->setAutoFillBackground(true);
    MarkValueLabel(label, QStringLiteral("Message"));
    return label;
}

QLabel* makeHelpLabel(QWidget* parent, const char* name) {
    QLabel* label = makeStatusLabel<QLabel>(parent, name, false);
    // Help texts and the web address are shown as they stand, never taken for markup.
    label->setTextFormat(Qt::PlainText);
    MarkValueLabel(label, QStringLiteral("Help line"));
    return label;
}

ClickableLabel* makeWebLink(QWidget* parent, const char* name) {
    auto* image = new ClickableLabel(QStringLiteral("QZ4T"), parent);
    image->setObjectName(QString::fromLatin1(name));
    image->setCursor(Qt::PointingHandCursor);
    image->setFrameShape(QFrame::StyledPanel);
    image->setAlignment(Qt::AlignCenter);
    image->setFixedSize(64, 32);
    image->setMouseTracking(true);
    return image;
}

// Holds the pages' stack of a tab control at the size the tab control gives it. A layout
// change on a page (a message label or a progress frame shown or hidden) then ends at the
// stack; otherwise it reaches the tab control, which lays itself out and repaints whole for it.
// Whatever makes the tab control lay out the stack anew (its own size, style or font) frees
// the stack first.
class StackSizeKeeper : public QObject {
public:
    explicit StackSizeKeeper(QTabWidget* tabs)
        : QObject(tabs),
          stack_(tabs->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        tabs->installEventFilter(this);
        stack_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == stack_ && type == QEvent::Resize) {
            stack_->setFixedSize(static_cast<QResizeEvent*>(event)->size());
        } else if (watched != stack_ &&
                   (type == QEvent::Resize || type == QEvent::StyleChange ||
                    type == QEvent::FontChange || type == QEvent::LayoutDirectionChange)) {
            stack_->setMinimumSize(0, 0);
            stack_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        return false;
    }

private:
    QStackedWidget* stack_;
};

} // namespace

Form1::Form1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("QZ4T Configuration Utility"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    grid_ = new ChannelGrid(this);
    buildMenus();
    buildTabs();
    linkButtons_ = new LinkButtons(
        {ReadData, ReadData2}, {WriteData, WriteData2}, [this] { return SSTab1->currentIndex(); },
        this);
    progress_ = std::make_unique<ProgressFrames>(std::array<QFrame*, 2>{Frame1, Frame2},
                                                 std::array<QFrame*, 2>{Shape1, Shape2});
    mode_ = new ModeActions(locale, remoto, this);
    setFixedSize(sizeHint());
    fit_ = new ScreenFit(*this, *SSTab1);
    // The status line is kept in view with the control that has the focus, where both fit.
    fit_->setCompanions({info_[0], info_[1], info_[2], errMsg_[0], errMsg_[1], errMsg_[2]});
}

Form1::~Form1() = default;

void Form1::buildMenus() {
    file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("file"));
    // An entry that opens a dialog ends in "...".
    open = makeAction(file, "open", QStringLiteral("&Open..."));
    save = makeAction(file, "save", QStringLiteral("&Save"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveas = makeAction(file, "saveas", QStringLiteral("Save &As..."));
    saveas->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    recentFiles = file->addMenu(QStringLiteral("&Recent files"));
    recentFiles->setObjectName(QStringLiteral("recentFiles"));
    separator1 = file->addSeparator();
    separator1->setObjectName(QStringLiteral("separator1"));
    exit = makeAction(file, "exit", QStringLiteral("&Exit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit, &QAction::triggered, this, &Form1::exitNow);

    options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("options"));
    locale = makeAction(options, "locale", QStringLiteral("&Local"));
    remoto = makeAction(options, "remoto", QStringLiteral("&Remote"));
    configport = makeAction(options, "configport", QStringLiteral("&Serial port selector..."));
    bandselector = options->addMenu(QStringLiteral("&Model selector"));
    bandselector->setObjectName(QStringLiteral("bandselector"));

    // The features' commands that are no exchange, no file and no option (History, Compare).
    tools_ = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools_->setObjectName(QStringLiteral("tools"));

    help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("help"));
    italiano = makeAction(help, "italiano", QStringLiteral("&Index   F1"));
    about = makeAction(help, "about", QStringLiteral("&About..."));

    // The channel pop-up menu: never in the menu bar.
    edit = new QMenu(QStringLiteral("Edit"), this);
    edit->setObjectName(QStringLiteral("edit"));
    copy = makeAction(edit, "copy", QStringLiteral("Copy"));
    paste = makeAction(edit, "paste", QStringLiteral("Paste"));
    paste_to_all = makeAction(edit, "paste_to_all", QStringLiteral("Paste to all channels"));

    // A screen reader names an open menu by its window title: the caption without its '&'.
    for (QMenu* menu : {file, recentFiles, options, bandselector, tools_, help, edit}) {
        menu->setWindowTitle(QString(menu->title()).remove(QLatin1Char('&')));
    }
}

void Form1::buildTabs() {
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setMouseTracking(true);
    SSTab1->installEventFilter(this);
    // The tab headers are the bare tab control too: the mouse over them empties the help line.
    SSTab1->tabBar()->setMouseTracking(true);
    SSTab1->tabBar()->installEventFilter(this);
    setCentralWidget(SSTab1);
    new StackSizeKeeper(SSTab1);

    QWidget* basic = buildGridTab(BasicTab);
    QWidget* advanced = buildGridTab(AdvancedTab);
    QWidget* linkTest = buildLinkTestTab();
    SSTab1->addTab(basic, QStringLiteral("Basic"));
    SSTab1->addTab(advanced, QStringLiteral("Advanced"));
    SSTab1->addTab(linkTest, QStringLiteral("Link Test"));
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == LinkTestTab) {
            LTSSTab2->setCurrentIndex(0);
        }
    });

    status_ = new StatusLine(SSTab1, errMsg_, info_, this);

    chainTabOrder();
    grid_->whenAdvancedBuilt(this, [this] { chainTabOrder(); });

    // ReadData and WriteData pass the focus on to their twins while "Advanced" is shown.
    ReadData->installEventFilter(this);
    WriteData->installEventFilter(this);
}

void Form1::chainTabOrder() {
    // Along each channel row, then the tab's buttons; "Basic" before "Advanced" (its rows
    // once they are made).
    std::vector<QWidget*> chain = grid_->basicTabStops();
    chain.insert(chain.end(), {ReadData, WriteData, LoadDef, Uscita});
    const auto advanced = grid_->advancedTabStops();
    chain.insert(chain.end(), advanced.begin(), advanced.end());
    chain.insert(chain.end(), {ReadData2, WriteData2, LoadDef2, Uscita2});
    for (std::size_t i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
}

QWidget* Form1::buildGridTab(WindowTab tab) {
    const bool basic = tab == BasicTab;
    auto* page = new QWidget;
    page->setObjectName(basic ? QStringLiteral("BasicTab") : QStringLiteral("AdvancedTab"));
    page->setMouseTracking(true);
    page->installEventFilter(this);
    auto* layout = new QVBoxLayout(page);
    QWidget* gridPage = basic ? grid_->basicPage() : grid_->advancedPage();
    gridPage->setParent(page);
    gridPage->setMouseTracking(true);
    gridPage->installEventFilter(this);
    layout->addWidget(gridPage);

    auto* buttons = new QHBoxLayout;
    QPushButton* read = makeButton(page, basic ? "ReadData" : "ReadData2", QStringLiteral("&Read"));
    QPushButton* write =
        makeButton(page, basic ? "WriteData" : "WriteData2", QStringLiteral("&Write"));
    QPushButton* loadDef =
        makeButton(page, basic ? "LoadDef" : "LoadDef2", QStringLiteral("&Load Default"));
    QPushButton* exitButton =
        makeButton(page, basic ? "Uscita" : "Uscita2", QStringLiteral("Exit"));
    auto* frame = new QFrame(page);
    frame->setObjectName(basic ? QStringLiteral("Frame1") : QStringLiteral("Frame2"));
    frame->setFrameShape(QFrame::Box);
    frame->setFixedSize(Twips(ProgressFrames::kFrameTwips), Twips(375));
    MarkProgressFrame(frame, QStringLiteral("Progress"), kGridChannels);
    auto* bar = new QFrame(frame);
    bar->setObjectName(basic ? QStringLiteral("Shape1") : QStringLiteral("Shape2"));
    Theme::PaintProgressBar(bar);
    bar->setGeometry(2, 2, std::max(1, Twips(ProgressFrames::kRestTwips)), Twips(375) - 4);
    ClickableLabel* image = makeWebLink(page, basic ? "Image1" : "Image2");
    buttons->addWidget(read);
    buttons->addWidget(write);
    buttons->addWidget(loadDef);
    buttons->addWidget(frame);
    buttons->addStretch();
    buttons->addWidget(image);
    buttons->addWidget(exitButton);
    layout->addLayout(buttons);

    auto* statusCell = new QGridLayout;
    const std::size_t slot = basic ? 0 : 1;
    buttonRows_[slot] = buttons;
    info_[slot] = makeHelpLabel(page, basic ? "Info1" : "Info2");
    errMsg_[slot] = makeMessageLabel(page, basic ? "ErrMsg1" : "ErrMsg2");
    statusCell->addWidget(info_[slot], 0, 0);
    statusCell->addWidget(errMsg_[slot], 0, 0);
    layout->addLayout(statusCell);

    connect(exitButton, &QPushButton::clicked, this, &Form1::exitNow);
    if (basic) {
        ReadData = read;
        WriteData = write;
        LoadDef = loadDef;
        Uscita = exitButton;
        Frame1 = frame;
        Shape1 = bar;
        Image1 = image;
    } else {
        ReadData2 = read;
        WriteData2 = write;
        LoadDef2 = loadDef;
        Uscita2 = exitButton;
        Frame2 = frame;
        Shape2 = bar;
        Image2 = image;
    }
    connect(loadDef, &QPushButton::clicked, this, &Form1::loadDefaultPressed);
    return page;
}

QWidget* Form1::buildLinkTestTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("LinkTestTab"));
    page->setMouseTracking(true);
    page->installEventFilter(this);
    auto* layout = new QVBoxLayout(page);
    LTSSTab2 = new QTabWidget(page);
    LTSSTab2->setObjectName(QStringLiteral("LTSSTab2"));
    LTStep1 = new QWidget;
    LTStep1->setObjectName(QStringLiteral("LTStep1"));
    LTStep2 = new QWidget;
    LTStep2->setObjectName(QStringLiteral("LTStep2"));
    LTStep3 = new QWidget;
    LTStep3->setObjectName(QStringLiteral("LTStep3"));
    LTSSTab2->addTab(LTStep1, QStringLiteral("Step 1"));
    LTSSTab2->addTab(LTStep2, QStringLiteral("Step 2"));
    LTSSTab2->addTab(LTStep3, QStringLiteral("Step 3"));
    layout->addWidget(LTSSTab2, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    Image3 = makeWebLink(page, "Image3");
    row->addWidget(Image3);
    layout->addLayout(row);
    auto* statusCell = new QGridLayout;
    info_[2] = makeHelpLabel(page, "Info3");
    errMsg_[2] = makeMessageLabel(page, "ErrMsg3");
    statusCell->addWidget(info_[2], 0, 0);
    statusCell->addWidget(errMsg_[2], 0, 0);
    layout->addLayout(statusCell);
    return page;
}

TabButtons Form1::tabButtons(WindowTab tab) const {
    if (tab == AdvancedTab) {
        return {ReadData2, WriteData2, LoadDef2, Uscita2};
    }
    return {ReadData, WriteData, LoadDef, Uscita};
}

LinkTestStep Form1::linkTestStep() const {
    return linkTestTabs().shown();
}

void Form1::setExitHandler(std::function<void()> handler) {
    exitHandler_ = std::move(handler);
}

void Form1::exitNow() {
    if (exitHandler_) {
        exitHandler_();
        return;
    }
    QCoreApplication::exit(0);
}

void Form1::closeEvent(QCloseEvent* event) {
    emit closing();
    event->accept();
}

void Form1::showEvent(QShowEvent* event) {
    if (!placed_ && !event->spontaneous()) {
        placed_ = true;
        fit_->fitToScreen();
        if (const QScreen* shownOn = screen()) {
            const QRect available = shownOn->availableGeometry();
            QRect frame = frameGeometry();
            frame.moveCenter(available.center());
            // A window larger than the screen keeps its title bar on it.
            move(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
        }
    }
    QMainWindow::showEvent(event);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && SSTab1->currentIndex() == AdvancedTab) {
        if (watched == ReadData) {
            ReadData2->setFocus();
        } else if (watched == WriteData) {
            WriteData2->setFocus();
        }
    } else if (watched == SSTab1->tabBar()) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
            status_->clearInfo();
        }
    } else if (event->type() == QEvent::MouseMove && watched != ReadData && watched != WriteData) {
        // The bare tab control (not one of its child controls) clears the help lines; the
        // two buttons watched for their focus have help texts of their own.
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* move = static_cast<QMouseEvent*>(event);
        if (widget && !widget->childAt(move->position().toPoint())) {
            status_->clearInfo();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
