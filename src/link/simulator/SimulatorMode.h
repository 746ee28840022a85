#pragma once
// The simulator run mode: "qz4t --simulator[=band]" starts a simulated modem inside the
// application and attaches it as COM 1 for this run only (the user's port settings are not
// touched), so that Read and Write can be tried without hardware. "--simulator-fault=name"
// makes the simulated modem misbehave in one of its ways (see sim/ModemSimulator.h), and
// "--simulator-distant=settings" (repeatable) puts a distant modem behind it, reached over the
// radio in remote mode and by the link test ("address=2,system=1,echo"; see sim/RadioNetwork.h).

#include <QString>
#include <QStringList>

#include <memory>

class ModemSimulator;

struct SimulatorRequest {
    bool wanted = false;
    int band = 3;
    QString fault;       // empty: none
    QStringList distant; // the settings of each distant modem
    QString error;       // non-empty: the arguments are wrong
};

// Reads the simulator options from the command line.
SimulatorRequest ParseSimulatorArguments(const QStringList& arguments);

class SimulatorMode {
public:
    SimulatorMode();
    ~SimulatorMode();
    SimulatorMode(const SimulatorMode&) = delete;
    SimulatorMode& operator=(const SimulatorMode&) = delete;

    // Starts the simulated modem when the arguments ask for it. False, with the reason on
    // standard error, when the arguments are wrong or the simulator cannot start.
    bool start(const QStringList& arguments);
    bool active() const { return simulator_ != nullptr; }
    ModemSimulator* simulator() const { return simulator_.get(); }

private:
    std::unique_ptr<ModemSimulator> simulator_;
};
