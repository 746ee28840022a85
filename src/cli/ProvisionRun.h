#pragma once
// A provisioning run: the units of a roster written, one after the other, into the modems an
// operator connects to one or more ports. Every port has its own link engine (and its own
// trace), all of them in one event loop; a port takes the next unit not done when it is
// ready for a modem, so that N ports take about the time of one. Per unit and port:
//   wait    the read request about once a second until a modem answers with all channels;
//           after a unit, the modem of that unit is not taken again: the port waits until the
//           line has fallen silent or a modem with other contents answers, and a modem that
//           holds the configuration of any unit done is never taken
//   write   unless the modem holds the unit's configuration already
//   verify  read back, compared field by field with what was written
//   test    optionally, the window's link-test frames to a distant modem
//   record  one line in the audit log, then "unit X done; connect the next modem"
// A failure ends that unit on that port only. Ctrl+C ends the run between exchanges: a write
// under way goes on to its end (and its verify), no new unit starts.

#include "core/provision/AuditLog.h"
#include "core/provision/Roster.h"

#include "link/simulator/SimulatorMode.h"

#include <QString>

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

class ModemSimulator;

struct ProvisionPort {
    enum class Kind { Port, Device, Simulator };
    Kind kind = Kind::Port;
    int number = 1; // the port number the engine opens (a device or simulator attached as it)
    QString device; // Kind::Device
};

struct ProvisionSettings {
    std::vector<ProvisionPort> ports;
    // The simulated modem on every port of Kind::Simulator (address=2,system=1,echo behind it
    // when the request names no distant modem).
    SimulatorRequest simulator;
    bool trace = false; // every exchange on the error stream, each line with its port
    enum class Output { Progress, Quiet, Json };
    Output output = Output::Progress;
    bool terminal = false; // Progress on a terminal: the channels of each exchange shown live
    QString logPath;
    bool ownLog = false; // the default log in the data folder: never reached through a link
    std::optional<int> linkTestTarget;
    int linkTestFrames = 10;
};

// For tests: called for every simulated modem a run attaches (`index` counts the modems of
// that port from 0), and again for each before it is destroyed at the end of the run.
struct SimulatedModemHooks {
    std::function<void(int port, int index, ModemSimulator& modem)> attached;
    std::function<void(int port, int index, const ModemSimulator& modem)> retired;
};
void SetSimulatedModemHooks(SimulatedModemHooks hooks);

// Runs the units of `units` that `history` (each unit's latest record in the audit log so
// far, with its number of attempts) does not show done, in order. Returns the exit code: 0
// all done, 4 a unit failed on the link, 5 a unit failed its verify, 3 the audit log could
// not be written, 130 interrupted.
int RunProvisioning(const ProvisionSettings& settings, const std::vector<qz4t::UnitPlan>& units,
                    const std::vector<qz4t::ReportRow>& history, std::ostream& out,
                    std::ostream& err);

// The units of `units` whose latest record in `history` shows them done with the
// configuration they have now.
std::vector<bool> UnitsDone(const std::vector<qz4t::UnitPlan>& units,
                            const std::vector<qz4t::ReportRow>& history);

// Appends one line to the log in a single write (O_APPEND, so that lines of runs at the same
// time never mix), then flushes it to the disk. Empty on success, else why it failed. The
// default log in the data folder is never reached through a link (`own`).
QString AppendAuditLine(const QString& path, const std::string& line, bool own);
