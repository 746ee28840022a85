/*
 * Builds the main window and its subsystems in a fixed order, connects them with signals and
 * callbacks, and gives access to them through MainWindow. One Parts object owns the model and the
 * form, and the subsystems are given the form as parent. Outcomes of an exchange flow from the
 * link engine to the table, the grid and the menus, while loading defaults or a whole
 * configuration first asks whether the engine is idle. Many callbacks hold a reference to Parts,
 * which therefore stays at one heap address when a MainWindow is moved.
 */
#include "ui/app/MainWindow.h"

#include "core/files/ConfigFormat.h"
#include "core/model/Bands.h"
#include "core/model/ChannelTable.h"
#include "link/history/HistoryRecorder.h"
#include "link/history/HistoryStore.h"
#include "link/port/SerialPort.h"
#include "link/port/SystemSerialPort.h"
#include "ui/app/Form1.h"
#include "ui/app/FormConversion.h"
#include "ui/app/HelpMenu.h"
#include "ui/compare/GridCompare.h"
#include "ui/editor/ChannelEditor.h"
#include "ui/editor/OptionRules.h"
#include "ui/files/ConfigFiles.h"
#include "ui/files/FileCommands.h"
#include "ui/history/HistoryWindow.h"
#include "ui/link/LinkController.h"
#include "ui/linktest/LinkTestAttach.h"
#include "ui/model/ModelSelection.h"
#include "ui/remote/RemoteController.h"
#include "ui/remote/RemoteIndicator.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

// Two unique pointers own the model and the form. The raw pointers name objects that belong to the
// form, so they are not deleted here and are valid only while the form lives. Each is null until
// its build step has run, which callbacks made earlier must allow for.
struct MainWindow::Parts {
    // The model outlives the window, whose features refer to it.
    std::unique_ptr<qz4t::ModelState> model = std::make_unique<qz4t::ModelState>();
    std::unique_ptr<Form1> form;
    FormConversion* conversion = nullptr;
    ModelSelection* modelSelection = nullptr;
    ChannelEditor* editor = nullptr;
    LinkController* link = nullptr;
    RemoteController* remote = nullptr;
    ConfigFiles* configFiles = nullptr;
    FileCommands* fileCommands = nullptr;
    HelpMenu* help = nullptr;
    LinkTestWizard* linkTest = nullptr;
    HistoryStore* history = nullptr;
    // Made on first request. The QPointer turns null if the window is destroyed, so the next
    // request makes a new one.
    QPointer<HistoryWindow> historyWindow;
    GridCompare* compare = nullptr;
    RemoteIndicator* remoteIndicator = nullptr;

    // The form goes first, while the other members still exist, because callbacks of its children
    // may read Parts during the teardown. Left to the reverse order of declaration, historyWindow
    // would be gone before the form.
    ~Parts() { form.reset(); }
};

namespace {

using Parts = MainWindow::Parts;

// The model menu, the conversion and the option rules: what the start-up fill needs.
void BuildTable(Parts& p, UiServices& ui) {
    Form1& form = *p.form;
    qz4t::ModelState& model = *p.model;
    p.conversion = new FormConversion(model, form.grid(), form.statusLine(), ui, &form);
    // No pointer is kept: the form, as parent, deletes it.
    new OptionRules(form.grid(), model.table, &form);
    const ChannelMenu menu = form.channelMenu();
    // The idle test goes through p because p.link is still null here. It must not be called before
    // BuildLink has set the link. The conversion already exists, so its pointer is copied.
    p.modelSelection = new ModelSelection(
        form.bandselector, model, [conversion = p.conversion] { conversion->LoadDefaults(); },
        [menu] { menu.disablePaste(); }, [&p] { return p.link->engine().idle(); }, &form);
}

void BuildLink(Parts& p, UiServices& ui, const MainWindowOptions& options) {
    Form1& form = *p.form;
    const LinkController::Parts parts{form.linkButtons(),
                                      form.progress(),
                                      form.modeActions(),
                                      form.statusLine(),
                                      ui,
                                      *p.model,
                                      *p.conversion,
                                      [&form] { return form.linkTestStep(); },
                                      &form};
    // The options may bring their own port factory; without one the system's serial port is used.
    std::unique_ptr<SerialPort> port =
        options.makeSerialPort ? options.makeSerialPort() : MakeSystemSerialPort();
    p.link = new LinkController(parts, std::move(port), &form);
    p.remote = new RemoteController(*p.link, form.progress(), form.statusLine(), *p.model,
                                    *p.conversion, &form, &form);
    // The two refer to each other: the remote controller takes the link in its constructor, so the
    // link can be told of it only afterwards.
    p.link->setRemoteBranch(p.remote);
}

// What an exchange's outcome does to the table, the grid and the menus.
void WireExchangeOutcomes(Parts& p) {
    Form1& form = *p.form;
    LinkEngine& engine = p.link->engine();
    const ChannelMenu menu = form.channelMenu();
    QObject::connect(&engine, &LinkEngine::readFinished, &form, [&p, menu](bool bandChanged) {
        // A read for a compare went into a table of its own.
        if (p.compare != nullptr && p.compare->readingModem()) {
            return;
        }
        // A channel copied before the read belongs to the old band and must not be pasted into the
        // new one. After a read in the same band it stays usable.
        if (bandChanged) {
            menu.disablePaste();
        }
        p.modelSelection->CheckBandMenu();
        p.modelSelection->DisableModelMenu();
        p.conversion->TableToForm();
    });
    QObject::connect(&engine, &LinkEngine::writeFinished, &form,
                     [&p] { p.modelSelection->DisableModelMenu(); });
    // Unlike a finished read, which shows what arrived, a mismatch puts the factory defaults in
    // the table and disables paste in every case.
    QObject::connect(&engine, &LinkEngine::bandMismatch, &form, [&p, menu] {
        p.modelSelection->CheckBandMenu();
        p.modelSelection->DisableModelMenu();
        p.conversion->LoadDefaults();
        menu.disablePaste();
    });
    // The exchanges consult the link test's page as it is when they decide.
    const auto followStep = [link = p.link] { link->linkTestStepChanged(); };
    // The step depends on both tab widgets: the inner one picks the page, and the outer one
    // decides whether any page shows at all. Following just one would miss changes.
    QObject::connect(form.SSTab1, &QTabWidget::currentChanged, p.link, followStep);
    QObject::connect(form.LTSSTab2, &QTabWidget::currentChanged, p.link, followStep);
    QObject::connect(&form, &Form1::closing, &engine, &LinkEngine::shutdown);
    QObject::connect(form.portSelectorAction(), &QAction::triggered, p.link,
                     &LinkController::openPortSelector);
    // Nothing replaces the table while an exchange runs.
    QObject::connect(&form, &Form1::loadDefaultPressed, &form, [&p] {
        if (p.link->engine().idle()) {
            p.conversion->LoadDefaults();
        }
    });
}

void BuildFilesAndHelp(Parts& p, UiServices& ui) {
    Form1& form = *p.form;
    // The link pointer is copied here, so BuildLink must already have run.
    const IdleTest idle = [link = p.link] { return link->engine().idle(); };
    const ConfigFiles::Parts files{*p.model, *p.conversion, *p.modelSelection, form.statusLine(),
                                   ui,       form.save,     form.channelMenu()};
    p.configFiles = new ConfigFiles(files, &form);
    p.fileCommands = new FileCommands(form.fileActions(), *p.configFiles, ui, idle, &form);
    p.help = new HelpMenu(form.helpActions(), form.statusLine(), ui, idle, &form, &form);
    const LinkTestWizard::Parts wizard{form.linkTestTabs(), form.statusLine(), ui,
                                       form.modeActions(),  *p.model,          &form};
    // Comes last in this function because it takes the ConfigFiles object made above, besides the
    // engine and the conversion of earlier steps.
    p.linkTest = CreateLinkTest(wizard, *p.configFiles, p.link->engine(), *p.conversion, &form);
}

// The one place a whole configuration replaces the table and the grid (a history entry).
bool ApplyConfiguration(Parts& p, const qz4t::Configuration& config) {
    // Refused before anything is changed, so a running exchange never sees a half-replaced table.
    if (!p.link->engine().idle()) {
        return false;
    }
    qz4t::ModelState& model = *p.model;
    // Compared before currentBand is overwritten, or the two would always match. With band 3
    // current and a configuration of band 1, paste is disabled first and currentBand then becomes
    // 1.
    if (config.band != model.currentBand) {
        p.form->channelMenu().disablePaste();
    }
    // modemBand is left alone: it is not set from a stored configuration.
    model.currentBand = config.band;
    model.comPort = config.port;
    qz4t::ApplyRecords(model.table, config.records);
    // The menu and the grid are brought up to date only once band, port and records are all in the
    // model.
    p.modelSelection->CheckBandMenu();
    p.conversion->TableToForm();
    return true;
}

// Returns the existing window or makes and wires one, without showing it. The menu entry and
// MainWindow::historyWindow() share it, so the signals are connected once per window. Needs
// history, compare and link to be set.
HistoryWindow& ShowableHistoryWindow(Parts& p) {
    if (!p.historyWindow) {
        auto* window = new HistoryWindow(
            *p.history, [&p] { return p.compare->gridConfiguration(); }, p.form.get());
        // A child widget would otherwise be placed inside the form. The flag makes it a window of
        // its own that the form still owns.
        window->setWindowFlag(Qt::Window);
        LinkEngine& engine = p.link->engine();
        // idleChanged tells only of later changes, so the present state is handed over once.
        window->setLinkIdle(engine.idle());
        QObject::connect(&engine, &LinkEngine::idleChanged, window, &HistoryWindow::setLinkIdle);
        QObject::connect(window, &HistoryWindow::loadIntoGridRequested, window,
                         [&p](const HistoryEntry&, const qz4t::Configuration& config) {
                             ApplyConfiguration(p, config);
                         });
        QObject::connect(window, &HistoryWindow::compareRequested, window,
                         [&p](const HistoryEntry&, const qz4t::Configuration& config) {
                             p.compare->compareWith(config, QStringLiteral("the history entry"));
                         });
        // A read or a load changes every cell: the differences are worked out once after it.
        auto* later = new QTimer(window);
        later->setSingleShot(true);
        QObject::connect(later, &QTimer::timeout, window, &HistoryWindow::refreshDifferences);
        // Each start(0) restarts the same single-shot timer, so eight gridChanged signals in one
        // turn of the event loop give one refresh. A hidden window is skipped, as the menu entry
        // refreshes it before showing it.
        QObject::connect(p.compare, &GridCompare::gridChanged, later, [window, later] {
            if (window->isVisible()) {
                later->start(0);
            }
        });
        p.historyWindow = window;
    }
    return *p.historyWindow;
}

// The modem history of every exchange, compare in the window, and the remote indicator beside
// the link buttons; their entries in a menu after the others.
void BuildHistoryAndCompare(Parts& p, UiServices& ui) {
    Form1& form = *p.form;
    LinkEngine& engine = p.link->engine();
    p.history = new HistoryStore(QString(), HistoryStore::kHistoryLimit, &form);
    // Not kept in Parts: the form owns the recorder, which works from the engine it is given.
    new HistoryRecorder(*p.history, engine, {}, &form);
    const auto remoteRead = [remote = p.remote](qz4t::ModelState& model) {
        remote->readInto(model);
    };
    const GridCompare::Parts compare{form.grid(),        form.statusLine(), ui,         engine,
                                     form.modeActions(), *p.model,          remoteRead, &form};
    // From here on the readFinished handler finds a compare object and can tell its reads from
    // ordinary ones.
    p.compare = new GridCompare(compare, &form);
    const TabButtons basic = form.tabButtons(BasicTab);
    const TabButtons advanced = form.tabButtons(AdvancedTab);
    p.remoteIndicator =
        new RemoteIndicator(form.modeActions(), engine,
                            {basic.read, basic.write, advanced.read, advanced.write}, &form);
    // The labels are made by the indicator and only placed here, in the rows of link buttons: the
    // first for Basic, the second for Advanced.
    const auto& labels = p.remoteIndicator->labels();
    form.linkButtonRows().place(std::array<QWidget*, 2>{labels[0], labels[1]});

    QMenu* tools = form.menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("tools"));
    tools->setWindowTitle(QStringLiteral("Tools"));
    QAction* history = tools->addAction(QStringLiteral("&History..."));
    history->setObjectName(QStringLiteral("history"));
    QObject::connect(history, &QAction::triggered, &form, [&p] {
        HistoryWindow& window = ShowableHistoryWindow(p);
        // Changes made while the window was hidden started no refresh, so it is brought up to date
        // before it shows.
        window.refresh();
        window.show();
        // An already open window may lie behind others, and show() alone would not bring it
        // forward.
        window.raise();
        window.activateWindow();
    });
    tools->addSeparator();
    p.compare->addActions(tools);
}

// The load sequence: the start values of the shell, then the start-up fill.
void Load(Parts& p) {
    Form1& form = *p.form;
    form.save->setEnabled(false);
    form.channelMenu().disablePaste();
    form.progress().setShown(false);
    form.modeActions().selectLocal();
    // Both bands are set before the menu is checked and the defaults are loaded, so that these
    // steps find the start band.
    p.model->modemBand = qz4t::kStartBand;
    p.model->currentBand = qz4t::kStartBand;
    p.modelSelection->CheckBandMenu();
    // The start-up fill: the factory defaults of band 3.
    p.conversion->LoadDefaults();
}

} // namespace

// The order of the steps matters. BuildTable makes the conversion that the editor and the link
// take, BuildLink makes the engine that the later steps use, and Load runs once all of them are
// attached.
MainWindow CreateMainWindow(UiServices& ui, const MainWindowOptions& options) {
    MainWindow window;
    window.parts_ = std::make_unique<Parts>();
    // The reference stays valid after the return: moving the window passes on the pointer, not the
    // Parts object.
    Parts& p = *window.parts_;
    p.form = std::make_unique<Form1>();
    // The grid's rules are in place before the start-up fill.
    BuildTable(p, ui);
    Form1& form = *p.form;
    // Reads the link through p at each call, since the link is made only after the editor.
    const IdleTest idle = [&p] { return p.link->engine().idle(); };
    const ChannelEditor::Parts editor{&form,
                                      form.grid(),
                                      form.statusLine(),
                                      ui,
                                      *p.conversion,
                                      *p.model,
                                      form.channelMenu(),
                                      form.tabButtons(BasicTab),
                                      form.tabButtons(AdvancedTab),
                                      form.SSTab1->tabBar(),
                                      idle};
    p.editor = new ChannelEditor(editor, &form);
    BuildLink(p, ui, options);
    WireExchangeOutcomes(p);
    BuildFilesAndHelp(p, ui);
    BuildHistoryAndCompare(p, ui);
    Load(p);
    NoticeUnrestoredLinkTest(ui, p.form->statusLine());
    return window;
}

// Defaulted here, where Parts is a complete type, as destroying it through its smart pointer
// requires.
MainWindow::MainWindow() = default;
MainWindow::MainWindow(MainWindow&& other) noexcept = default;
MainWindow& MainWindow::operator=(MainWindow&& other) noexcept = default;
MainWindow::~MainWindow() = default;

// Gives null after reset() or once the object has been moved from. The accessors below dereference
// parts_ without such a test, so they need a window that still holds its parts.
Form1* MainWindow::get() const {
    return parts_ ? parts_->form.get() : nullptr;
}

void MainWindow::reset() {
    // Destroys the form with its children and then the model, so references taken from the
    // accessors end here.
    parts_.reset();
}

qz4t::ModelState& MainWindow::model() const {
    return *parts_->model;
}

FormConversion& MainWindow::conversion() const {
    return *parts_->conversion;
}

ModelSelection& MainWindow::modelSelection() const {
    return *parts_->modelSelection;
}

LinkController& MainWindow::link() const {
    return *parts_->link;
}

LinkEngine& MainWindow::engine() const {
    return parts_->link->engine();
}

bool MainWindow::linkIdle() const {
    return engine().idle();
}

ConfigFiles& MainWindow::configFiles() const {
    return *parts_->configFiles;
}

FileCommands& MainWindow::fileCommands() const {
    return *parts_->fileCommands;
}

RemoteController& MainWindow::remote() const {
    return *parts_->remote;
}

LinkTestWizard& MainWindow::linkTest() const {
    return *parts_->linkTest;
}

HelpMenu& MainWindow::help() const {
    return *parts_->help;
}

ChannelEditor& MainWindow::editor() const {
    return *parts_->editor;
}

HistoryStore& MainWindow::history() const {
    return *parts_->history;
}

// Although const, the first call creates the window.
HistoryWindow& MainWindow::historyWindow() const {
    return ShowableHistoryWindow(*parts_);
}

GridCompare& MainWindow::compare() const {
    return *parts_->compare;
}

RemoteIndicator& MainWindow::remoteIndicator() const {
    return *parts_->remoteIndicator;
}

// False means that an exchange was running.
bool MainWindow::applyConfiguration(const qz4t::Configuration& config) const {
    return ApplyConfiguration(*parts_, config);
}
