#pragma once
// The main window: three tabs ("Basic", "Advanced", "Link Test"), the eight-channel grid,
// the link buttons, the progress frames, the status line and the menus. The window lays out
// the controls and hands them out as a few parts (WindowParts.h); the assembly (MainWindow.h)
// builds the features on those parts and wires them. Only the window's own folder and the
// assembly include this header.

#include "core/link/LinkTestStep.h"
#include "ui/base/WindowParts.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class ChannelGrid;
class ClickableLabel;
class QAction;
class QBoxLayout;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class ScreenFit;
class StatusLine;

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    using Tab = WindowTab;
    static constexpr WindowTab BasicTab = WindowTab::BasicTab;
    static constexpr WindowTab AdvancedTab = WindowTab::AdvancedTab;
    static constexpr WindowTab LinkTestTab = WindowTab::LinkTestTab;

    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The window's parts, for the features (handed out by the assembly).
    ChannelGrid& grid() { return *grid_; }
    StatusLine& statusLine() { return *status_; }
    LinkButtons& linkButtons() { return *linkButtons_; }
    ProgressFrames& progress() { return *progress_; }
    ModeActions& modeActions() { return *mode_; }
    FileActions fileActions() const { return {open, save, saveas}; }
    ChannelMenu channelMenu() const { return {edit, copy, paste, paste_to_all}; }
    HelpActions helpActions() const { return {italiano, about, {Image1, Image2, Image3}}; }
    LinkTestTabs linkTestTabs() const { return {SSTab1, LTSSTab2, {LTStep1, LTStep2, LTStep3}}; }
    TabButtons tabButtons(WindowTab tab) const;
    LinkButtonRows linkButtonRows() const { return {buttonRows_}; }
    QAction* portSelectorAction() const { return configport; }
    // The model menu (Options > "&Model selector") and File > "&Recent files".
    QMenu* modelMenu() const { return bandselector; }
    QMenu* recentFilesMenu() const { return recentFiles; }
    // Tools, between Options and Help: the features put their entries into it.
    QMenu* toolsMenu() const { return tools_; }
    // Options, before which the Edit menu stands.
    QMenu* optionsMenu() const { return options; }
    // Help, which stands last: the menus added by the features come before it.
    QMenu* helpMenu() const { return help; }
    // File, and the separator before Exit: the entries added by the features come before it.
    QMenu* fileMenu() const { return file; }
    QAction* fileExitSeparator() const { return separator1; }
    // Keeps the window on the screen it opens on (a scroll area when it is too large).
    ScreenFit& screenFit() { return *fit_; }

    // The page of "Link Test" shown (None while another tab is shown).
    LinkTestStep linkTestStep() const;

    // What Exit does (tests replace it); by default the event loop ends at once.
    void setExitHandler(std::function<void()> handler);

signals:
    // The window is closing: an open serial port is to be closed.
    void closing();
    // LoadDef or LoadDef2 was pressed.
    void loadDefaultPressed();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The first time the window is shown it is fitted to its screen and centred on it.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Controls, named as the rest of the utility knows them (also their objectNames, by which
    // the tests reach them); the features get them through the parts above.
    QTabWidget* SSTab1 = nullptr;
    QTabWidget* LTSSTab2 = nullptr;
    QPushButton* ReadData = nullptr;
    QPushButton* WriteData = nullptr;
    QPushButton* LoadDef = nullptr;
    QPushButton* Uscita = nullptr;
    QPushButton* ReadData2 = nullptr;
    QPushButton* WriteData2 = nullptr;
    QPushButton* LoadDef2 = nullptr;
    QPushButton* Uscita2 = nullptr;
    QFrame* Frame1 = nullptr;
    QFrame* Shape1 = nullptr;
    QFrame* Frame2 = nullptr;
    QFrame* Shape2 = nullptr;
    ClickableLabel* Image1 = nullptr;
    ClickableLabel* Image2 = nullptr;
    ClickableLabel* Image3 = nullptr;
    QWidget* LTStep1 = nullptr; // the three pages of LTSSTab2
    QWidget* LTStep2 = nullptr;
    QWidget* LTStep3 = nullptr;

    QMenu* file = nullptr;
    QMenu* recentFiles = nullptr; // File > "&Recent files", after Save As
    QMenu* options = nullptr;
    QMenu* bandselector = nullptr;
    QMenu* help = nullptr;
    QMenu* edit = nullptr; // the channel pop-up menu, never in the menu bar
    QAction* open = nullptr;
    QAction* save = nullptr;
    QAction* saveas = nullptr;
    QAction* separator1 = nullptr;
    QAction* exit = nullptr;
    QAction* locale = nullptr;
    QAction* remoto = nullptr;
    QAction* configport = nullptr;
    QAction* italiano = nullptr;
    QAction* about = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* paste_to_all = nullptr;

    void buildMenus();
    void buildTabs();
    void chainTabOrder();
    QWidget* buildGridTab(WindowTab tab);
    QWidget* buildLinkTestTab();
    void exitNow();

    QMenu* tools_ = nullptr;
    ChannelGrid* grid_ = nullptr;
    std::array<ClickableLabel*, 3> errMsg_{}; // ErrMsg1..3
    std::array<QLabel*, 3> info_{};           // Info1..3
    std::array<QBoxLayout*, 2> buttonRows_{};
    StatusLine* status_ = nullptr;
    LinkButtons* linkButtons_ = nullptr;
    std::unique_ptr<ProgressFrames> progress_;
    ModeActions* mode_ = nullptr;
    ScreenFit* fit_ = nullptr;
    std::function<void()> exitHandler_;
    bool placed_ = false;
};
