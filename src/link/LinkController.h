#pragma once
// Attaches the local link to the main window: the Read and Write buttons of both tabs, the
// link buttons' enabled state, the progress bars, the port selector entry, and the closing
// of the port with the window.

#include "link/LocalLink.h"

#include <QObject>

#include <functional>
#include <memory>

class Form1;
class SerialPort;

using SerialPortFactory = std::function<std::unique_ptr<SerialPort>()>;

class LinkController : public QObject, private LinkHost {
    Q_OBJECT
public:
    LinkController(Form1& form, std::unique_ptr<SerialPort> port);

    LocalLink& link() { return *link_; }

    // The controller attached to a window (nullptr before AttachLocalLink).
    static LinkController* of(Form1& form);

    // EnableLinkButtons / DisableLinkButtons: the four Read and Write buttons.
    void EnableLinkButtons() override;
    void DisableLinkButtons() override;

    // The port selector: opens Form2 when the link is idle.
    void openPortSelector();

private:
    qz4t::ModelState& model() override;
    void setMessage(const QString& text) override;
    void beep() override;
    bool isRemoteMode() const override;
    bool linkIdle() const override;
    void setProgress(int linkChannel) override;
    void resetProgress() override;
    void showProgressFrames(bool shown) override;
    void focusReadData() override;
    void focusWriteData() override;
    bool linkTestPageShown(int step) const override;
    void TableToForm() override;
    void FormToTable() override;
    void EncodePowerSave() override;
    void LoadDefaults() override;
    void CheckBandMenu() override;
    void DisableModelMenu() override;
    void disablePaste() override;
    void bandMismatchBox(const QString& text, const QString& title) override;
    void showPortAdvice(const QString& text) override;

    Form1& form_;
    QString portAdvice_; // shown on a help line until the next exchange starts
    LocalLink* link_;
};

// Attaches the link to the window; `makePort` makes the serial port (empty: the PC's own
// serial ports, traced).
LinkController* AttachLocalLink(Form1& form, const SerialPortFactory& makePort = {});
