#pragma once
// The main window: three tabs ("Basic", "Advanced", "Link Test"), the eight-channel grid,
// the link buttons, the progress frames, the status line and the menus. The window lays
// out the controls and holds the model's shared state; the subsystems attach themselves to
// its controls (see MainWindow.h).

#include "core/link/LinkTestStep.h"
#include "core/model/ChannelTable.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class ChannelGrid;
class ClickableLabel;
class FormConversion;
class ModelSelection;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class StatusLine;
class UiServices;

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    enum Tab { BasicTab = 0, AdvancedTab = 1, LinkTestTab = 2 };

    explicit Form1(UiServices& ui, QWidget* parent = nullptr);
    ~Form1() override;

    // The load sequence: start values of the shell, then the start-up fill (factory
    // defaults of band 3). Run once, after the subsystems have attached themselves.
    void load();

    qz4t::ModelState& model() { return model_; }
    UiServices& ui() { return ui_; }
    ChannelGrid& grid() { return *grid_; }
    StatusLine& statusLine() { return *status_; }
    FormConversion& conversion() { return *conversion_; }
    ModelSelection& modelSelection() { return *modelSelection_; }

    // The link is idle exactly when ReadData and WriteData are both enabled.
    bool linkIdle() const;
    // Remote mode: the `remoto` entry carries the check mark.
    bool isRemoteMode() const;
    void selectLocalMode();
    void selectRemoteMode();
    // The page of "Link Test" shown (None while another tab is shown).
    LinkTestStep linkTestStep() const;
    // Disables `paste` and `paste_to_all` (a copied channel of another band).
    void disablePaste();

    // Progress bars: width := frame width / 7 x linkChannel - 80 twips; reset to 15 twips.
    void setProgress(int linkChannel);
    void resetProgress();
    void showProgressFrames(bool shown);
    int progressWidthTwips() const;

    // Focus to ReadData / WriteData, which lands on the twin of the visible tab.
    void focusReadData();
    void focusWriteData();

    // What Exit does (tests replace it); by default the event loop ends at once.
    void setExitHandler(std::function<void()> handler);

    // Controls, named as the rest of the utility knows them (also their objectNames).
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

signals:
    // The window is closing: an open serial port is to be closed.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The first time the window is shown it is centred on its screen.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildTabs();
    QWidget* buildGridTab(Tab tab);
    QWidget* buildLinkTestTab();
    void exitNow();

    UiServices& ui_;
    qz4t::ModelState model_;
    ChannelGrid* grid_ = nullptr;
    StatusLine* status_ = nullptr;
    FormConversion* conversion_ = nullptr;
    ModelSelection* modelSelection_ = nullptr;
    std::function<void()> exitHandler_;
    bool placed_ = false;
};
