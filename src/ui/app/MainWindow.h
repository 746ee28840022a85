#pragma once
// Builds the main window with every subsystem attached to it, in the order the start-up
// fill needs, and runs its load sequence.

#include <QString>

#include <functional>
#include <memory>

class Form1;
class SerialPort;
class UiServices;

struct MainWindowOptions {
    // Added to by the subsystems that need start-up options (for example the serial link).

    // Makes the serial port of the link; empty: the PC's own serial ports (see PortMap).
    std::function<std::unique_ptr<SerialPort>()> makeSerialPort;

    // A configuration file given on the command line: opened as File > Open opens the file
    // chosen in its dialog, once the window is shown. Empty: none.
    QString fileToOpen;
};

std::unique_ptr<Form1> CreateMainWindow(UiServices& ui, const MainWindowOptions& options = {});
