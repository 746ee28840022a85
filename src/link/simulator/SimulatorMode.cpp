/*
 * Reads the simulator options from the command line and, when one is present, runs a modem
 * simulator whose device takes the place of COM 1 in PortMap. Parsing only collects a request and
 * an error text. start() checks the error first, sets up the fault and the distant modems, starts
 * the simulator, and only then overrides the port and keeps the object. The destructor removes the
 * override while the simulator still exists.
 */
#include "link/simulator/SimulatorMode.h"

#include "core/model/Bands.h"
#include "link/port/PortMap.h"
#include "sim/ModemSimulator.h"

#include <cstdio>

namespace {

const QString kSimulator = QStringLiteral("--simulator");
const QString kFault = QStringLiteral("--simulator-fault=");
const QString kDistant = QStringLiteral("--simulator-distant=");
constexpr int kSimulatorPort = 1;

} // namespace

SimulatorRequest ParseSimulatorArguments(const QStringList& arguments) {
    SimulatorRequest request;
    // Skips the program name. Arguments that match no option are ignored, a later band, fault or
    // error replaces an earlier one, and distant modems add up.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == kSimulator) {
            request.wanted = true;
        } else if (argument.startsWith(kSimulator + QLatin1Char('='))) {
            request.wanted = true;
            bool ok = false;
            // The number begins after the 11 characters of the option and the equals sign:
            // "--simulator=3" gives 3 from position 12.
            request.band = argument.mid(kSimulator.size() + 1).toInt(&ok);
            if (!ok || !qz4t::IsSupportedBand(request.band)) {
                request.error =
                    QStringLiteral("%1: the band is a number from 1 to 8").arg(argument);
            }
        } else if (argument.startsWith(kDistant)) {
            request.wanted = true;
            const QString settings = argument.mid(kDistant.size());
            QString error;
            if (!qz4tsim::ParseDistantModem(settings, &error)) {
                request.error = QStringLiteral("%1: %2").arg(argument, error);
            }
            request.distant.append(settings);
        } else if (argument.startsWith(kFault)) {
            request.wanted = true;
            request.fault = argument.mid(kFault.size());
            if (!ModemSimulator::faultFromName(request.fault)) {
                request.error =
                    QStringLiteral("%1: faults are %2")
                        .arg(argument, ModemSimulator::faultNames().join(QStringLiteral(", ")));
            }
        }
    }
    return request;
}

SimulatorMode::SimulatorMode() = default;

SimulatorMode::~SimulatorMode() {
    // simulator_ is set only at the end of a successful start(), so no override is cleared that
    // this object did not make.
    if (simulator_) {
        PortMap::clearOverride(kSimulatorPort);
    }
}

bool SimulatorMode::start(const QStringList& arguments) {
    const SimulatorRequest request = ParseSimulatorArguments(arguments);
    if (!request.error.isEmpty()) {
        std::fprintf(stderr, "qz4t: %s\n", qPrintable(request.error));
        return false;
    }
    if (!request.wanted) {
        // True also covers a run without the simulator; false means that an error has been
        // printed.
        return true;
    }
    auto simulator = std::make_unique<ModemSimulator>(request.band);
    if (!request.fault.isEmpty()) {
        // The dereference relies on the parser: an unknown fault name sets request.error, and
        // start() has returned by now.
        simulator->setFault(*ModemSimulator::faultFromName(request.fault));
    }
    for (const QString& settings : request.distant) {
        // The request keeps the texts, so each is parsed again; one that did not parse would have
        // ended start() above.
        if (!simulator->addDistantModem(*qz4tsim::ParseDistantModem(settings, nullptr))) {
            std::fprintf(stderr, "qz4t: %s\n", qPrintable(simulator->errorString()));
            return false;
        }
    }
    if (!simulator->start()) {
        std::fprintf(stderr, "qz4t: the modem simulator cannot start: %s\n",
                     qPrintable(simulator->errorString()));
        return false;
    }
    // Comes after the last failing return, so a failed start leaves the port as it was.
    PortMap::setOverride(kSimulatorPort, simulator->devicePath());
    std::printf("qz4t: simulated modem of band %d attached as COM %d (%s)\n", request.band,
                kSimulatorPort, qPrintable(simulator->devicePath()));
    for (const auto& distant : simulator->distantModems()) {
        std::printf("qz4t: behind it, over the radio: a modem of band %d at address %d, system "
                    "code %d%s\n",
                    distant->band(), distant->address(), distant->systemCode(),
                    distant->config().echo ? ", echoing link-test frames" : "");
    }
    // Shows the lines at once even when stdout is a pipe and therefore buffered in blocks.
    std::fflush(stdout);
    // Keeps the simulator alive for as long as the override names its device.
    simulator_ = std::move(simulator);
    return true;
}
