/*
 * Builds the main window out of its features and wires them to one another. CreateMainWindow makes
 * a Parts on the heap and runs the Build functions over it, in an order where each finds the parts
 * it uses at once; Load then fills the table with the defaults. The features share the model, the
 * conversion and the link engine, whose idle state is handed to several of them as a test.
 * Closures that need a part made later hold a reference to Parts and look the part up when they
 * are called. MainWindow owns Parts and largely hands out its members.
 */
#include "ui/shell/MainWindow.h"

#include "core/editor/ConfigChecks.h"
#include "core/files/ConfigFormat.h"
#include "core/model/Bands.h"
#include "core/model/ChannelTable.h"
#include "link/engine/LinkEngine.h"
#include "link/files/FileStore.h"
#include "link/history/HistoryRecorder.h"
#include "link/history/HistoryStore.h"
#include "link/history/LastPlace.h"
#include "link/port/SerialPort.h"
#include "link/port/SystemSerialPort.h"
#include "ui/base/Announcer.h"
#include "ui/base/FormConversion.h"
#include "ui/base/StatusLine.h"
#include "ui/base/UiServices.h"
#include "ui/compare/GridCompare.h"
#include "ui/editor/ChannelEditor.h"
#include "ui/editor/GridFocus.h"
#include "ui/editor/OptionRules.h"
#include "ui/editor/TableHistory.h"
#include "ui/editor/WholeConfiguration.h"
#include "ui/files/ConfigFiles.h"
#include "ui/files/DocumentLabel.h"
#include "ui/files/DocumentName.h"
#include "ui/files/EditKeeper.h"
#include "ui/files/FileCommands.h"
#include "ui/files/FileDrop.h"
#include "ui/files/RecentFiles.h"
#include "ui/files/WindowDocument.h"
#include "ui/history/HistoryWindow.h"
#include "ui/link/LinkController.h"
#include "ui/linktest/LinkTestAttach.h"
#include "ui/model/ModelSelection.h"
#include "ui/remote/RemoteController.h"
#include "ui/remote/RemoteIndicator.h"
#include "ui/sheet/SheetCommands.h"
#include "ui/shell/Form1.h"
#include "ui/shell/HelpMenu.h"
#include "ui/survey/SurveyDialog.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

// The raw pointers own nothing: the features are made with the form as parent and go with it,
// while ui belongs to the caller. Closures throughout the features hold the address of this
// struct, so it must stay where it is for as long as the form lives.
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
    RecentFiles* recentFiles = nullptr;
    HelpMenu* help = nullptr;
    LinkTestWizard* linkTest = nullptr;
    TableHistory* history = nullptr;
    WholeConfiguration* whole = nullptr;
    // The file and the modified mark, made first: the files set them before the document is.
    DocumentName* documentName = nullptr;
    WindowDocument* document = nullptr;
    EditKeeper* keeper = nullptr;
    UiServices* ui = nullptr;
    HistoryStore* modemHistory = nullptr;
    // Null until the window is first asked for, and null again should the window be deleted, so
    // ShowableHistoryWindow can tell from it whether to make one. The survey below works the same
    // way.
    QPointer<HistoryWindow> historyWindow;
    GridCompare* compare = nullptr;
    RemoteIndicator* remoteIndicator = nullptr;
    QPointer<SurveyDialog> survey;
    SheetCommands* sheet = nullptr;
    // Where the window's configuration was last read from or written to in this run; unknown
    // after a file or a history entry replaced it (the modem history is asked then).
    qz4t::SheetLink sheetPlace;

    // The form goes while the other members still stand. Left to the default order, members
    // declared after the form, such as sheetPlace and the two QPointers, would be destroyed first,
    // and a closure called during the form's teardown would reach a dead member.
    ~Parts() { form.reset(); }
};

namespace {

using Parts = MainWindow::Parts;

// The model menu, the conversion and the option rules: what the start-up fill needs.
void BuildTable(Parts& p, UiServices& ui) {
    Form1& form = *p.form;
    qz4t::ModelState& model = *p.model;
    p.conversion = new FormConversion(model, form.grid(), form.statusLine(), ui, &form);
    new OptionRules(form.grid(), *p.conversion, &form.statusLine().announcer(), &form);
    // A model picked replaces the configuration with its defaults, as one step named for it;
    // the paste rule is the replacement's.
    const auto pickModel = [&p] {
        // The name is read by currentBand, so the picked band must already be in the model when
        // this runs. The menu's shortcut mark is taken out: an entry "A&1" gives the step "Model
        // A1". p.whole is made only in BuildTableHistory, which is why the closure holds p and not
        // the pointer.
        const QString name = p.modelSelection->entry(p.model->currentBand)->text();
        p.whole->replaceWithDefaults(QStringLiteral("Model ") + QString(name).remove('&'));
    };
    // The link does not exist yet either; the idle test looks it up in p when called, so nothing
    // may call it before BuildLink has run.
    p.modelSelection = new ModelSelection(
        form.modelMenu(), model, pickModel, [] {}, [&p] { return p.link->engine().idle(); }, &form);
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
    // A port maker in the options takes the place of the system's serial port; without one the
    // system's is used. The controller takes over the port's ownership.
    std::unique_ptr<SerialPort> port =
        options.makeSerialPort ? options.makeSerialPort() : MakeSystemSerialPort();
    p.link = new LinkController(parts, std::move(port), &form);
    p.remote = new RemoteController(*p.link, form.progress(), form.statusLine(), *p.model,
                                    *p.conversion, &form, &form);
    // The two controllers need each other. The remote one is made on the finished link, so the
    // link can be told of it only afterwards.
    p.link->setRemoteBranch(p.remote);
}

// What an exchange's outcome does to the table, the grid and the menus.
void WireExchangeOutcomes(Parts& p) {
    Form1& form = *p.form;
    LinkEngine& engine = p.link->engine();
    // The exchanges consult the link test's page as it is when they decide.
    const auto followStep = [link = p.link] { link->linkTestStepChanged(); };
    QObject::connect(form.linkTestTabs().tabs, &QTabWidget::currentChanged, p.link, followStep);
    QObject::connect(form.linkTestTabs().steps, &QTabWidget::currentChanged, p.link, followStep);
    // The engine is shut down on the form's closing signal, while the form and the parts it owns
    // still exist.
    QObject::connect(&form, &Form1::closing, &engine, &LinkEngine::shutdown);
    QObject::connect(form.portSelectorAction(), &QAction::triggered, p.link,
                     &LinkController::openPortSelector);
    // Nothing replaces the table while an exchange runs.
    QObject::connect(&form, &Form1::loadDefaultPressed, &form, [&p] {
        if (p.link->engine().idle()) {
            p.whole->replaceWithDefaults(QStringLiteral("Load Default"));
        }
    });
}

void BuildFilesAndHelp(Parts& p, UiServices& ui) {
    Form1& form = *p.form;
    // Here the link is already made, so its pointer is captured itself. The same test is given to
    // the file commands and the help menu.
    const IdleTest idle = [link = p.link] { return link->engine().idle(); };
    const ConfigFiles::Parts files{
        *p.model, *p.conversion,           *p.modelSelection, form.statusLine(),
        ui,       form.fileActions().save, form.channelMenu()};
    // Takes the document's name object, not the document, which is made only in BuildTableHistory.
    // The whole configuration is handed over there too, through setWholeConfiguration, so no file
    // may be loaded before that.
    p.configFiles = new ConfigFiles(files, *p.documentName, &form);
    p.fileCommands = new FileCommands(form.fileActions(), *p.configFiles, ui, idle, &form);
    p.help = new HelpMenu(form.helpActions(), form.statusLine(), ui, idle, &form, &form);
    const LinkTestWizard::Parts wizard{form.linkTestTabs(), form.statusLine(), ui,
                                       form.modeActions(),  *p.model,          &form};
    p.linkTest = CreateLinkTest(wizard, *p.configFiles, p.link->engine(), *p.conversion, &form);
}

// Files chosen elsewhere than in Open's dialog: the recent files and a file dropped on the
// window, both opened as Open opens its dialog's choice.
void BuildFileSources(Parts& p) {
    Form1& form = *p.form;
    FileCommands* commands = p.fileCommands;
    // Both sources go through OpenIfIdle, so the decision to open stays with the file commands and
    // is made when the file is picked, not when the menu is filled.
    const auto open = [commands](const QString& name) { commands->OpenIfIdle(name); };
    p.recentFiles = new RecentFiles(form.recentFilesMenu(), open, &form);
    // The list learns of a file from the commands' signal and not from its own menu, so a file
    // that came by another way through the commands is listed as well.
    QObject::connect(commands, &FileCommands::fileTaken, p.recentFiles, &RecentFiles::add);
    new FileDrop(
        &form, [link = p.link] { return link->engine().idle(); }, open, &form);
}

// Each command that changes the table is recorded as a step of the history, named for it.
void RecordChanges(Parts& p, TableHistory* history) {
    // Needs the editor, the link, the files, the keeper and the document in place: some of their
    // pointers are copied into closures here, where a null would stay null. BuildTableHistory
    // therefore calls this near its end.
    Form1& form = *p.form;
    const ChannelMenu menu = form.channelMenu();
    GridFocus& focus = p.editor->focus();
    history->setCommitEdit([&focus]() -> const QObject* { return focus.commitEdit(); });
    // An edit committed as a command takes the grid in is a step of its own, before it.
    p.conversion->setPendingEditCheck([document = p.document] { document->commitEdit(); });
    // Makes a slot that records one step under a fixed name. The name is copied into the slot,
    // which outlives the string it was made from.
    const auto recordAs = [history](const QString& name) {
        return [history, name] { history->record(name); };
    };
    QObject::connect(menu.paste, &QAction::triggered, history, recordAs(QStringLiteral("Paste")));
    // The port travels with the configuration (a file keeps it).
    QObject::connect(p.link, &LinkController::portChosen, history, [history](int port) {
        // The step carries the port's number: choosing port 3 records "Serial port COM 3".
        history->record(QStringLiteral("Serial port COM %1").arg(port));
    });
    QObject::connect(menu.pasteToAll, &QAction::triggered, history,
                     recordAs(QStringLiteral("Paste to all channels")));

    QObject::connect(p.configFiles, &ConfigFiles::loaded, history,
                     [&p](const QString& name, bool forLinkTest) {
                         // The load's step is the replacement's.
                         if (!forLinkTest) {
                             // A file loaded for the link test does not become the file the kept
                             // edits are counted from; the keeper goes on with the one it had.
                             p.keeper->fromFile(name);
                         }
                     });
    QObject::connect(p.configFiles, &ConfigFiles::saved, history, [&p](const QString& name) {
        // The table is recorded first and the keeper told of the file after, so that what the
        // keeper links to the file is the history as it stands with that step in.
        p.history->record(QStringLiteral("Edit"));
        p.keeper->fromFile(name);
    });
}

// Undo and redo of every change of the table, the kept edits and the file's state.
void BuildTableHistory(Parts& p, const MainWindowOptions& options) {
    Form1& form = *p.form;
    LinkEngine& engine = p.link->engine();
    const ChannelMenu menu = form.channelMenu();
    // The document is made below, before a step is first recorded.
    const auto fileName = [&p] { return p.document->userFileName(); };
    // The history calls this when a step brings back another file name. Save follows the name:
    // with an empty one there is no file to write to, and the action is disabled.
    const auto restoreFileName = [&p](const QString& name) {
        p.form->fileActions().save->setEnabled(!name.isEmpty());
        p.document->restoreFileName(name);
    };
    auto* history =
        new TableHistory({*p.model, *p.conversion, *p.modelSelection, menu,
                          [&engine] { return engine.idle(); }, fileName, restoreFileName},
                         &form);
    p.history = history;
    // Built on the history, since a replacement is recorded there as a step. The files were made
    // earlier and get it now.
    p.whole =
        new WholeConfiguration({*p.model, *p.conversion, *p.modelSelection, menu, *history}, &form);
    p.configFiles->setWholeConfiguration(p.whole);
    // The second argument tells whether the exchange under way is the compare's own read of the
    // modem. The compare is made later, in BuildHistoryAndCompare, hence the test for null.
    p.whole->followExchanges(engine,
                             [&p] { return p.compare != nullptr && p.compare->readingModem(); });
    p.keeper = new EditKeeper(*history, *p.documentName, options.keptEditsPath, &form);
    QObject::connect(p.whole, &WholeConfiguration::exchangeEnded, p.keeper,
                     &EditKeeper::exchangeEnded);
    // A whole configuration replacing the window's is kept at once, however fast it follows.
    QObject::connect(p.whole, &WholeConfiguration::replaced, p.keeper, &EditKeeper::keepSoon);
    GridFocus& focus = p.editor->focus();
    // From here on the file name closures above have a document to ask. It must exist before
    // RecordChanges, which copies its pointer.
    p.document = new WindowDocument(
        *history, *p.documentName, [&focus]() -> const QObject* { return focus.commitEdit(); },
        &form);
    history->watchGrid(form.grid());
    RecordChanges(p, history);
    // Whether undo and redo may run depends on the engine's idle test, so their actions are
    // brought up to date at each change of it, not only after a step.
    QObject::connect(&engine, &LinkEngine::idleChanged, history, &TableHistory::updateActions);
    // File, Edit, Options, Tools, Help: Edit after File.
    history->placeActions(&form, menu.menu, form.menuBar(), form.optionsMenu()->menuAction());
    new DocumentLabel(*p.document, form.linkTestTabs().tabs);
}

// The one place a whole configuration replaces the table and the grid (a history entry).
bool ApplyConfiguration(Parts& p, const qz4t::Configuration& config) {
    // A running exchange works with the same model, so the request is refused and the table left
    // untouched. The caller learns it from the false; nothing is queued for later.
    if (!p.link->engine().idle()) {
        return false;
    }
    p.whole->replaceWith(config.band, config.port, config.records,
                         QStringLiteral("Load from history"));
    p.sheetPlace = qz4t::SheetLink();
    return true;
}

HistoryWindow& ShowableHistoryWindow(Parts& p) {
    // The window is made at the first request and its signals connected once, here. Later calls
    // return the same window, shown or hidden, with its state kept.
    if (!p.historyWindow) {
        auto* window = new HistoryWindow(
            *p.modemHistory, [&p] { return p.compare->gridConfiguration(); }, p.form.get());
        window->setWindowFlag(Qt::Window);
        LinkEngine& engine = p.link->engine();
        // The signal below reports only changes, so the present state is set by hand first;
        // otherwise a window made during an exchange would not know of it until the exchange
        // ended.
        window->setLinkIdle(engine.idle());
        QObject::connect(&engine, &LinkEngine::idleChanged, window, &HistoryWindow::setLinkIdle);
        // The window is also the connection's context, so the closure is dropped with it. The
        // result of ApplyConfiguration is not used: during an exchange the request has no effect.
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
        // Starting a running timer again restarts it. If a read changes 100 cells and each sends
        // gridChanged, the timer is started 100 times but fires once, when control is back in the
        // event loop.
        later->setSingleShot(true);
        QObject::connect(later, &QTimer::timeout, window, &HistoryWindow::refreshDifferences);
        QObject::connect(p.compare, &GridCompare::gridChanged, later, [window, later] {
            // A hidden window does no work for the changes it misses; the menu's action calls
            // refresh before it shows the window.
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
    p.modemHistory = new HistoryStore(QString(), HistoryStore::kHistoryLimit, &form);
    p.modemHistory->setLockWait(FileLock::kWindowWaitMs);
    auto* recorder = new HistoryRecorder(*p.modemHistory, engine, {}, &form);
    // Beside the exchange's own result, which stays on the message line.
    QObject::connect(recorder, &HistoryRecorder::recordFailed, &form,
                     [status = &form.statusLine()](const QString& reason) {
                         // The tab is asked for at the moment of the failure, so the message
                         // appears on the tab the user then sees.
                         status->setInfo(status->tabShown(),
                                         QStringLiteral("The modem history was not written: ") +
                                             reason);
                     });
    const auto remoteRead = [remote = p.remote](qz4t::ModelState& model) {
        remote->readInto(model);
    };
    // The document and the remote controller must be made by now, since the compare is given ways
    // to reach both and its connection to the document is made at once.
    const auto document = [&p] { return p.document->shownSent(); };
    const auto commitEdit = [&p] { p.document->commitEdit(); };
    const GridCompare::Parts compare{
        form.grid(), form.statusLine(), ui,       engine,     form.modeActions(),
        *p.model,    remoteRead,        document, commitEdit, &form};
    p.compare = new GridCompare(compare, &form);
    QObject::connect(p.document, &WindowDocument::changed, p.compare,
                     &GridCompare::documentChanged);
    const TabButtons basic = form.tabButtons(BasicTab);
    const TabButtons advanced = form.tabButtons(AdvancedTab);
    p.remoteIndicator =
        new RemoteIndicator(form.modeActions(), engine,
                            {basic.read, basic.write, advanced.read, advanced.write}, &form);
    // The indicator provides at least two labels, and the first two are placed in the rows of link
    // buttons, in their order.
    const auto& labels = p.remoteIndicator->labels();
    form.linkButtonRows().place(std::array<QWidget*, 2>{labels[0], labels[1]});

    QMenu* tools = form.toolsMenu();
    QAction* history = tools->addAction(QStringLiteral("&History..."));
    history->setObjectName(QStringLiteral("history"));
    QObject::connect(history, &QAction::triggered, &form, [&p] {
        HistoryWindow& window = ShowableHistoryWindow(p);
        // Refreshed before it is shown, because changes are not followed while the window is
        // hidden. Raising and activating matter when it is already open behind another window.
        window.refresh();
        window.show();
        window.raise();
        window.activateWindow();
    });
    tools->addSeparator();
    p.compare->addActions(tools);
}

SurveyDialog& ShowableSurvey(Parts& p, UiServices& ui) {
    // Made at the first request and kept, as the history window is. The port is passed as a
    // function and so read from the model when the survey needs it; a port chosen after the dialog
    // was made still counts.
    if (!p.survey) {
        RemoteController* remote = p.remote;
        const SurveyDialog::Parts parts{p.link->engine(),
                                        remote->state(),
                                        p.form->statusLine(),
                                        ui,
                                        [&p] { return p.model->comPort; },
                                        [remote] { remote->readConfirmed(); }};
        p.survey = new SurveyDialog(parts, p.form.get());
    }
    return *p.survey;
}

// Tools > Find Modems... (the survey), File > Print... and File > Export PDF... (the sheet).
void BuildSurveyAndSheet(Parts& p, UiServices& ui, const QString& printModule) {
    Form1& form = *p.form;
    QMenu* tools = form.toolsMenu();
    QAction* find = new QAction(QStringLiteral("&Find Modems..."), tools);
    find->setObjectName(QStringLiteral("findModems"));
    // Goes in front of the entry that stands second. With History first and the separator after
    // it, the new entry lands between the two, which is why BuildHistoryAndCompare must run
    // before. If there is no second entry, value gives null and the action is added at the end.
    tools->insertAction(tools->actions().value(1), find);
    QObject::connect(find, &QAction::triggered, &form, [&p, &ui] {
        SurveyDialog& dialog = ShowableSurvey(p, ui);
        dialog.show();
        dialog.raise();
        dialog.activateWindow();
    });
    // The sheet gets functions instead of values, so each print or export takes the table, the
    // file name and the place as they are at that time. A print module named in the options goes
    // before the installed one.
    const SheetCommands::Parts sheet{
        form.fileMenu(), form.fileExitSeparator(), ui,
        // The table as the grid shows it, the edit in progress taken in.
        [&p] {
            p.conversion->takeEditInProgress();
            return qz4t::ConfigurationFromTable(p.model->table, p.model->currentBand,
                                                p.model->comPort);
        },
        [&p] { return p.document->fileName(); },
        [&p](const qz4t::Configuration& config) {
            // A place known from this run's own exchange needs no search. Otherwise the store is
            // read anew before the configuration is looked up, so that entries written since the
            // last reading are found.
            if (p.sheetPlace.known) {
                return p.sheetPlace;
            }
            p.modemHistory->reload();
            return LastPlaceOf(*p.modemHistory, config);
        },
        &form, printModule.isEmpty() ? SheetCommands::installedPrintModule() : printModule};
    p.sheet = new SheetCommands(sheet, &form);
    QObject::connect(p.whole, &WholeConfiguration::exchangeEnded, p.sheet,
                     [&p](const LinkTransfer& transfer, const QString&) {
                         // An exchange that did not complete leaves the place as it was: the last
                         // complete one still tells where the configuration came from or went.
                         if (transfer.outcome == LinkTransfer::Outcome::Complete) {
                             p.sheetPlace = PlaceOf(transfer);
                         }
                     });
    // The signal's arguments are ignored, so a load for the link test makes the place unknown too,
    // unlike the keeper's handler in RecordChanges.
    QObject::connect(p.configFiles, &ConfigFiles::loaded, p.sheet,
                     [&p] { p.sheetPlace = qz4t::SheetLink(); });
}

void OpenHandedOver(Parts& p, const QString& file) {
    Form1* form = p.form.get();
    // A file handed over must not open behind a message box or another modal dialog, so the call
    // is tried again every 250 ms until none is open: a box left standing for one second costs
    // about four tries. The timer has the form as context and lapses with it.
    if (QApplication::activeModalWidget() != nullptr) {
        QTimer::singleShot(250, form, [&p, file] { OpenHandedOver(p, file); });
        return;
    }
    LinkEngine& engine = p.link->engine();
    if (!engine.idle()) {
        // Stands for one waiting file and carries its connection, so that deleting it ends the
        // wait. As a child of the form it goes with the window if the exchange never ends.
        auto* wait = new QObject(form);
        QObject::connect(&engine, &LinkEngine::idleChanged, wait, [&p, file, wait](bool idle) {
            // deleteLater takes effect only back in the event loop, and idleChanged may come again
            // before that. The parent, cleared at the first idle signal, marks the wait as used,
            // so the file is not opened twice.
            if (idle && wait->parent() != nullptr) {
                wait->setParent(nullptr);
                wait->deleteLater();
                // Once the exchange's own end has been handled.
                QTimer::singleShot(0, p.form.get(), [&p, file] { OpenHandedOver(p, file); });
            }
        });
        return;
    }
    form->raise();
    form->activateWindow();
    // Reached only with no modal dialog open and the engine idle. Each delayed call starts again
    // at the top of the function, because a new box or exchange may have begun in the meantime.
    p.fileCommands->OpenIfIdle(file);
}

// The load sequence: the start values of the shell, then the start-up fill.
void Load(Parts& p) {
    Form1& form = *p.form;
    form.fileActions().save->setEnabled(false);
    form.channelMenu().disablePaste();
    form.progress().setShown(false);
    form.modeActions().selectLocal();
    // Both bands are set before the menu's mark and the defaults are made, as these work from the
    // same model. At the start the modem's band and the window's are taken to be equal.
    p.model->modemBand = qz4t::kStartBand;
    p.model->currentBand = qz4t::kStartBand;
    p.modelSelection->CheckBandMenu();
    // The start-up fill: the factory defaults of band 3.
    p.conversion->LoadDefaults();
    // The history and the kept edits start from it.
    p.history->reset();
    // Comes after the fill and the history's reset, so that the defaults count as the starting
    // state and not as a change to a file.
    p.document->start();
    p.keeper->startedFromFill();
}

} // namespace

MainWindow CreateMainWindow(UiServices& ui, const MainWindowOptions& options) {
    MainWindow window;
    // On the heap because the closures made below keep its address. Returning or moving the
    // MainWindow moves only the pointer to it, and p stays valid.
    window.parts_ = std::make_unique<Parts>();
    Parts& p = *window.parts_;
    p.form = std::make_unique<Form1>();
    p.documentName = new DocumentName(p.form.get());
    // The grid's rules are in place before the start-up fill.
    BuildTable(p, ui);
    Form1& form = *p.form;
    // The editor is made before the link, so the test goes through p. It may be called only once
    // BuildLink has run.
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
                                      form.linkTestTabs().tabs->tabBar(),
                                      idle};
    p.editor = new ChannelEditor(editor, &form);
    BuildLink(p, ui, options);
    WireExchangeOutcomes(p);
    BuildFilesAndHelp(p, ui);
    BuildFileSources(p);
    BuildTableHistory(p, options);
    // Kept for the calls that come after the build: the offer of kept edits, the message in
    // startUp and the survey. The services must therefore outlive the window.
    p.ui = &ui;
    BuildHistoryAndCompare(p, ui);
    BuildSurveyAndSheet(p, ui, options.printModule);
    // Last of the set-up, since it uses the history, the document and the keeper, and its signals
    // should find their receivers connected.
    Load(p);
    NoticeUnrestoredLinkTest(ui, p.form->statusLine());
    return window;
}

// The special members are defined here, where Parts is a complete type, as the deleter of its
// unique_ptr requires. A window moved from has no parts left.
MainWindow::MainWindow() = default;
MainWindow::MainWindow(MainWindow&& other) noexcept = default;
MainWindow& MainWindow::operator=(MainWindow&& other) noexcept = default;
MainWindow::~MainWindow() = default;

// Gives null after reset or a move, and is the accessor to test with; the others below dereference
// parts_ and need a window that still has them.
Form1* MainWindow::get() const {
    return parts_ ? parts_->form.get() : nullptr;
}

// Destroys the form, and the features with it, then the model. References got from the accessors
// are dangling afterwards.
void MainWindow::reset() {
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

RecentFiles& MainWindow::recentFiles() const {
    return *parts_->recentFiles;
}

HelpMenu& MainWindow::help() const {
    return *parts_->help;
}

ChannelEditor& MainWindow::editor() const {
    return *parts_->editor;
}

TableHistory& MainWindow::history() const {
    return *parts_->history;
}

EditKeeper& MainWindow::keeper() const {
    return *parts_->keeper;
}

// True when edits of an earlier run were brought back into the window; startUp decides by it.
bool MainWindow::offerKeptEdits() const {
    return parts_->keeper->offerKept(*parts_->ui);
}

void MainWindow::startUp(const QString& fileToOpen) const {
    // The offer comes before the file, as opening a file would replace the edits just restored.
    // Those have no other copy in the window, so the file gives way and the user is told, by its
    // bare name: "/a/b.cfg" is shown as "b.cfg".
    const bool restored = offerKeptEdits();
    if (fileToOpen.isEmpty()) {
        return;
    }
    if (restored) {
        parts_->ui->messageBox(
            QStringLiteral("The file %1 was not opened, so that the edits brought back are not "
                           "replaced. Save them first, then open the file with File > Open.")
                .arg(QFileInfo(fileToOpen).fileName()),
            QStringLiteral("File not opened"), UiServices::Icon::Information);
        return;
    }
    parts_->fileCommands->OpenFile(fileToOpen);
}

// May return before the file is open, as the opening can wait for a dialog or an exchange. Those
// waits are tied to the form, so a window reset meanwhile drops them.
void MainWindow::openHandedOver(const QString& file) const {
    OpenHandedOver(*parts_, file);
}

HistoryStore& MainWindow::modemHistory() const {
    return *parts_->modemHistory;
}

// Makes the window if needed but neither refreshes nor shows it; the menu's action does both
// itself.
HistoryWindow& MainWindow::historyWindow() const {
    return ShowableHistoryWindow(*parts_);
}

WindowDocument& MainWindow::document() const {
    return *parts_->document;
}

GridCompare& MainWindow::compare() const {
    return *parts_->compare;
}

SurveyDialog& MainWindow::survey() const {
    return ShowableSurvey(*parts_, *parts_->ui);
}

SheetCommands& MainWindow::sheet() const {
    return *parts_->sheet;
}

RemoteIndicator& MainWindow::remoteIndicator() const {
    return *parts_->remoteIndicator;
}

// False when an exchange is running, with the table left as it was.
bool MainWindow::applyConfiguration(const qz4t::Configuration& config) const {
    return ApplyConfiguration(*parts_, config);
}
