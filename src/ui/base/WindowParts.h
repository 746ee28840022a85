#pragma once
// The parts of the main window that the features use: each is a few of the window's controls
// with the little behaviour that belongs to them. The window builds them and the assembly
// (MainWindow) hands each feature only the parts it uses; no feature sees the window itself.

#include "core/link/LinkTestStep.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

class ClickableLabel;
class QAction;
class QBoxLayout;
class QFrame;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;

// Whether the link is idle (the engine's "idle"): commands that must not run during an
// exchange ask it, never a widget.
using IdleTest = std::function<bool()>;

// The tabs of SSTab1, in order.
enum WindowTab { BasicTab = 0, AdvancedTab = 1, LinkTestTab = 2 };

// ReadData / WriteData on "Basic" and ReadData2 / WriteData2 on "Advanced".
class LinkButtons : public QObject {
    Q_OBJECT
public:
    LinkButtons(std::array<QPushButton*, 2> read, std::array<QPushButton*, 2> write,
                std::function<int()> tabShown, QObject* parent = nullptr);

    // EnableLinkButtons / DisableLinkButtons: the four buttons follow the engine's idle. The
    // button pressed keeps the focus across the exchange, whatever its outcome.
    void setEnabled(bool enabled);
    // Focus to ReadData / WriteData, which lands on the twin of the visible tab (none while
    // "Link Test" is shown).
    void focusRead();
    void focusWrite();

signals:
    void readPressed();
    void writePressed();

private:
    std::array<QPushButton*, 2> read_;
    std::array<QPushButton*, 2> write_;
    std::function<int()> tabShown_;
    // The button that had the focus when the buttons were disabled, and where it went.
    QPointer<QPushButton> pressed_;
    QPointer<QWidget> handedTo_;
};

// The buttons of one grid tab, for their help texts.
struct TabButtons {
    QPushButton* read;
    QPushButton* write;
    QPushButton* loadDefault;
    QPushButton* exit;
};

// The rows of the link buttons on "Basic" and "Advanced": a feature's own widget for each tab
// goes right after Read, Write, Load Default and the progress frame.
struct LinkButtonRows {
    std::array<QBoxLayout*, 2> rows;
    void place(const std::array<QWidget*, 2>& widgets) const;
};

// The progress frames Frame1 / Frame2 and their bars Shape1 / Shape2.
class ProgressFrames {
public:
    ProgressFrames(std::array<QFrame*, 2> frames, std::array<QFrame*, 2> bars);

    // Width := frame width / 7 x linkChannel - 80 twips.
    void setProgress(int linkChannel);
    // Back to rest: 15 twips.
    void reset();
    void setShown(bool shown);
    int widthTwips() const;
    const std::array<QFrame*, 2>& frames() const { return frames_; }

    static constexpr int kFrameTwips = 3000;
    static constexpr int kRestTwips = 15;

private:
    std::array<QFrame*, 2> frames_;
    std::array<QFrame*, 2> bars_;
};

// The Options menu's `locale` and `remoto`: the entry with the check mark is the mode.
class ModeActions : public QObject {
    Q_OBJECT
public:
    ModeActions(QAction* local, QAction* remote, QObject* parent = nullptr);

    bool isRemote() const;
    void selectLocal();
    void selectRemote();
    QAction* local() const { return local_; }
    QAction* remote() const { return remote_; }

signals:
    void changed(bool remote);

private:
    void follow();

    QAction* local_;
    QAction* remote_;
    bool announced_ = false;
};

// File > Open, Save, Save As.
struct FileActions {
    QAction* open;
    QAction* save;
    QAction* saveAs;
};

// The channel pop-up menu `edit` and its entries.
struct ChannelMenu {
    QMenu* menu;
    QAction* copy;
    QAction* paste;
    QAction* pasteToAll;
    // Disables `paste` and `paste_to_all` (a copied channel of another band).
    void disablePaste() const;
};

// Help > Index and About, and the web-link pictures Image1..Image3 (one a tab, in tab order).
struct HelpActions {
    QAction* index;
    QAction* about;
    std::array<ClickableLabel*, 3> webLinks;
};

// SSTab1 and the link test's pages LTStep1..LTStep3 in LTSSTab2.
struct LinkTestTabs {
    QTabWidget* tabs;
    QTabWidget* steps;
    std::array<QWidget*, 3> pages;
    // The page of "Link Test" shown (None while another tab is shown).
    LinkTestStep shown() const;
};
