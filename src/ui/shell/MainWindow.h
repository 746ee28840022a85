#pragma once
// The assembly of the main window: it builds the window, the model state and every feature on
// the window's parts, wires them to each other and runs the load sequence. It is the one place
// that knows them all; the start-up, the benchmarks and the tests reach the features through
// it, and no feature finds another.

#include <QString>

#include <functional>
#include <memory>

class ChannelEditor;
class ConfigFiles;
class EditKeeper;
class FileCommands;
class Form1;
class FormConversion;
class GridCompare;
class HelpMenu;
class HistoryStore;
class HistoryWindow;
class LinkController;
class LinkEngine;
class LinkTestWizard;
class ModelSelection;
class OptionRules;
class RecentFiles;
class RemoteController;
class RemoteIndicator;
class SheetCommands;
class SurveyDialog;
class SerialPort;
class TableHistory;
class UiServices;
class WindowDocument;
namespace qz4t {
struct ModelState;
struct Configuration;
} // namespace qz4t

struct MainWindowOptions {
    // Added to by the subsystems that need start-up options (for example the serial link).

    // Makes the serial port of the link; empty: the PC's own serial ports (see PortMap).
    std::function<std::unique_ptr<SerialPort>()> makeSerialPort;

    // A configuration file given on the command line: opened as File > Open opens the file
    // chosen in its dialog, once the window is shown. Empty: none.
    QString fileToOpen;

    // Where the table's unsaved edits are kept (KeptEditsStore); empty: they are not kept.
    QString keptEditsPath;

    // The printing module of File > Print...; empty: the one installed with the program.
    QString printModule;
};

// The assembled window. It owns the window (and with it the features) and the model state;
// it dereferences to the window. Empty when default-constructed or reset.
class MainWindow {
public:
    MainWindow();
    MainWindow(MainWindow&& other) noexcept;
    MainWindow& operator=(MainWindow&& other) noexcept;
    ~MainWindow();

    // The window.
    Form1* get() const;
    Form1* operator->() const { return get(); }
    Form1& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Closes nothing: destroys the window and its features at once, then the model state.
    void reset();

    qz4t::ModelState& model() const;
    FormConversion& conversion() const;
    ModelSelection& modelSelection() const;
    LinkController& link() const;
    LinkEngine& engine() const;
    // The link is idle: the engine's "idle".
    bool linkIdle() const;
    ConfigFiles& configFiles() const;
    FileCommands& fileCommands() const;
    RecentFiles& recentFiles() const;
    RemoteController& remote() const;
    LinkTestWizard& linkTest() const;
    HelpMenu& help() const;
    ChannelEditor& editor() const;
    TableHistory& history() const;
    EditKeeper& keeper() const;
    // Offers the edits kept by an earlier run (see EditKeeper::offerKept); true when taken.
    bool offerKeptEdits() const;
    // What the window does once shown: offers the kept edits, then opens `fileToOpen` (a file
    // given at start) as File > Open does. Edits brought back are never replaced: the file is
    // then not opened, and a box names it.
    void startUp(const QString& fileToOpen) const;
    // A file handed over by a second start: opened as File > Open opens it, with the window
    // brought to the front, once no dialog of the window's is open and the link is idle (their
    // own work comes first; the file waits meanwhile, never dropped).
    void openHandedOver(const QString& file) const;
    HistoryStore& modemHistory() const;
    // The History window (made when first asked for; Tools > History shows it).
    HistoryWindow& historyWindow() const;
    GridCompare& compare() const;
    // The window's configuration, its file and its saved state.
    WindowDocument& document() const;
    RemoteIndicator& remoteIndicator() const;
    // Tools > Find Modems... (made when first asked for) and the sheet's File entries.
    SurveyDialog& survey() const;
    SheetCommands& sheet() const;

    // Puts a whole configuration into the table and the grid, as a file load does (the band,
    // the port, fields 1..26, the model menu's tick, paste disabled on a change of band).
    // Nothing happens while an exchange runs; false then.
    bool applyConfiguration(const qz4t::Configuration& config) const;

    // What the assembly keeps (MainWindow.cpp).
    struct Parts;

private:
    friend MainWindow CreateMainWindow(UiServices& ui, const MainWindowOptions& options);
    std::unique_ptr<Parts> parts_;
};

// Builds the window with every feature wired, in the order the start-up fill needs, and runs
// its load sequence: the start values of the shell, then the start-up fill (the factory
// defaults of band 3), then the notice of a link test that did not restore its modem.
MainWindow CreateMainWindow(UiServices& ui, const MainWindowOptions& options = {});
