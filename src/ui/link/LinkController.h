#pragma once
// Attaches the link engine to the main window: the Read and Write buttons of both tabs, the
// link buttons following the engine's "idle", the status line, the beep, the focus, the
// progress bars, the model menu, the grid and the band-mismatch box as the exchanges report
// them, the port selector entry, and the closing of the port with the window.

#include "link/engine/LinkEngine.h"

#include <QObject>

#include <functional>
#include <memory>

class Form1;
class SerialPort;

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
    LinkController(Form1& form, std::unique_ptr<SerialPort> port);

    LinkEngine& engine() { return *engine_; }

    // The controller attached to a window (nullptr before AttachLocalLink).
    static LinkController* of(Form1& form);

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

private:
    void subscribe();
    void focus(LinkFocus focus);
    // Puts the advice on the visible tab's help line (empty: takes the last one away where
    // it still shows).
    void showPortAdvice(const QString& text);

    Form1& form_;
    LinkEngine* engine_;
    RemoteBranch* remote_ = nullptr;
    QString portAdvice_;
};

// Attaches the link to the window; `makePort` makes the serial port (empty: the PC's own
// serial ports, traced).
LinkController* AttachLocalLink(Form1& form, const SerialPortFactory& makePort = {});
