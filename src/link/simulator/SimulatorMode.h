#pragma once
// The simulator run mode, one for every front end: a simulated modem in-process, attached as
// a port number for this run only (the user's port settings are not touched), so that Read,
// Write, the link test and provisioning can be tried without hardware. Its options are read
// here once, for the window ("qz4t --simulator[=band]"), qz4t-cli and provisioning alike:
// "--simulator-fault=name" makes the simulated modem misbehave in one of its ways (see
// sim/ModemSimulator.h), "--simulator-distant=settings" (repeatable) puts a distant modem
// behind it, reached over the radio in remote mode and by the link test
// ("address=2,system=1,echo"; see sim/RadioNetwork.h).

#include <QString>
#include <QStringList>

#include <memory>

class ModemSimulator;

struct SimulatorRequest {
    bool wanted = false;
    int band = 3;
    QString fault;       // empty: none
    QStringList distant; // the settings of each distant modem
    QString error;       // non-empty: the options are wrong
};

// Reads the simulator options from the window's command line (argument 0 is the program).
SimulatorRequest ParseSimulatorArguments(const QStringList& arguments);
// The simulator options of a qz4t-cli command, split already: the value of --simulator (empty
// or the band), of --simulator-fault (empty: none) and every --simulator-distant.
SimulatorRequest SimulatorRequestOf(const QString& band, const QString& fault,
                                    const QStringList& distant);

class SimulatorMode {
public:
    SimulatorMode();
    ~SimulatorMode();
    SimulatorMode(const SimulatorMode&) = delete;
    SimulatorMode& operator=(const SimulatorMode&) = delete;

    // The window: starts the simulated modem as COM 1 when the arguments ask for it. False,
    // with the reason on standard error, when they are wrong or the simulator cannot start.
    bool start(const QStringList& arguments);

    // Builds the modem `request` asks for (its fault, its distant modems, `defaultDistant`
    // when the request names none), not started yet. False with the reason in `error`.
    bool prepare(const SimulatorRequest& request, QString* error,
                 const QStringList& defaultDistant = {});
    // Starts the prepared modem and attaches it as `portNumber` for this run. False with the
    // reason in `error`.
    bool attach(int portNumber, QString* error);
    // Takes the modem off the line; the port number is left to whatever is attached next.
    void takeOff();

    bool active() const { return simulator_ != nullptr; }
    ModemSimulator* simulator() const { return simulator_.get(); }

private:
    std::unique_ptr<ModemSimulator> simulator_;
    int attachedPort_ = 0; // 0: not attached
};
