#pragma once
// The window's glue of the link engine: the Read and Write buttons of both tabs, the link
// buttons following the engine's "idle", the status line, the beep, the focus, the progress
// bars and the band-mismatch box as the exchanges report them, and the port selector. What a
// finished read or a band mismatch does to the table, the grid and the menus is wired by the
// assembly.

#include "link/engine/LinkEngine.h"

#include <QObject>

#include <functional>
#include <memory>

class FormConversion;
class LinkButtons;
class ModeActions;
class ProgressFrames;
class QAction;
class QWidget;
class SerialPort;
class StatusLine;
class UiServices;
struct LinkTestTabs;
namespace qz4t {
struct ModelState;
}

using SerialPortFactory = std::function<std::unique_ptr<SerialPort>()>;

// The remote exchanges: in remote mode they take over the Read and Write commands.
class RemoteBranch {
public:
    virtual ~RemoteBranch() = default;
    virtual void readCommand() = 0;
    virtual void writeCommand() = 0;
};

class LinkController : public QObject {
    Q_OBJECT
public:
    // What the glue works with; `window` is the parent of the port selector.
    struct Parts {
        LinkButtons& buttons;
        ProgressFrames& progress;
        ModeActions& mode;
        StatusLine& status;
        UiServices& ui;
        qz4t::ModelState& model;
        FormConversion& conversion;
        std::function<LinkTestStep()> linkTestStep;
        QWidget* window;
    };

    LinkController(const Parts& parts, std::unique_ptr<SerialPort> port, QObject* parent = nullptr);

    LinkEngine& engine() { return *engine_; }
    // The link test's page shown has changed: the exchanges consult it where their steps
    // depend on it.
    void linkTestStepChanged();

    // The Read and Write commands (ReadData/ReadData2, WriteData/WriteData2): the remote
    // branch in remote mode (when the link is idle), the local exchange otherwise.
    void readCommand();
    void writeCommand();
    // Writes the table to the modem without reading the grid (the link test's steps). The
    // port must be open already.
    void WriteTableToModem();
    // Opens the port with ComPort when it is closed, without the settling pause. Throws
    // SerialFailure.
    void OpenLinkPort();

    // EnableLinkButtons / DisableLinkButtons: the four Read and Write buttons.
    void EnableLinkButtons();
    void DisableLinkButtons();

    // The port selector: opens Form2 when the link is idle.
    void openPortSelector();

    // The remote exchanges, once they exist (not owned).
    void setRemoteBranch(RemoteBranch* remote) { remote_ = remote; }

signals:
    // The port selector set ComPort to another number.
    void portChosen(int comPort);

private:
    void subscribe();
    void focus(LinkFocus focus);
    // Puts the advice on the visible tab's help line (empty: takes the last one away where
    // it still shows).
    void showPortAdvice(const QString& text);

    Parts parts_;
    LinkEngine* engine_;
    RemoteBranch* remote_ = nullptr;
    QString portAdvice_;
};
