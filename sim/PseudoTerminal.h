#pragma once
// A pseudo-terminal in raw mode: the simulated modem holds the master side, a serial port opens
// the slave side (or a symbolic link to it) like any other serial device.

#include <QString>

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Opens the pair and, when symlinkPath is given, makes it a symbolic link to the slave (an
    // existing symbolic link there is replaced; any other existing file is left alone and the
    // open fails). False and errorString() on failure.
    bool open(const QString& symlinkPath = QString());
    // Closes the master (the line hangs up for whoever holds the slave) and removes the link.
    void close();

    bool isOpen() const { return master_ >= 0; }
    int masterFd() const { return master_; }
    QString slavePath() const { return slavePath_; }
    QString symlinkPath() const { return symlinkPath_; }
    QString errorString() const { return error_; }

private:
    bool failWith(const QString& what);

    int master_ = -1;
    // Held open by the simulator itself, so the master never reports a hang-up while the
    // serial port on the other side is closed and opened again.
    int keeper_ = -1;
    QString slavePath_;
    QString symlinkPath_;
    QString error_;
};
