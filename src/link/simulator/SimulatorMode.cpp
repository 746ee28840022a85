/*
 * Turns simulator options into a checked request and runs the simulated modem that a port number
 * is then redirected to. Both parsers feed the same Take helpers, which fill the request and keep
 * only the first error. From there prepare() builds the modem, attach() starts it and overrides
 * the port's device path, and takeOff() stops it; start() chains the first two for the window.
 * attach() needs an earlier successful prepare(), and a request whose error is set must not be
 * passed to prepare().
 */
#include "link/simulator/SimulatorMode.h"

#include "core/model/Bands.h"
#include "link/port/PortMap.h"
#include "sim/ModemSimulator.h"
#include "sim/RadioNetwork.h"

#include <cstdio>

namespace {

const QString kSimulator = QStringLiteral("--simulator");
const QString kFault = QStringLiteral("--simulator-fault");
const QString kDistant = QStringLiteral("--simulator-distant");
constexpr int kWindowPort = 1;

// Each option's value checked, the first wrong one named in `request.error`.
void TakeBand(SimulatorRequest& request, const QString& band) {
    // No value leaves the request's default band, 3, in place.
    if (band.isEmpty()) {
        return;
    }
    bool ok = false;
    // A failed conversion stores 0: "x" gives band 0 with ok false, so the band means something
    // only while error is empty.
    request.band = band.toInt(&ok);
    if ((!ok || !qz4t::IsSupportedBand(request.band)) && request.error.isEmpty()) {
        request.error =
            QStringLiteral("%1=%2: the band is a number from 1 to 8").arg(kSimulator, band);
    }
}

void TakeFault(SimulatorRequest& request, const QString& fault) {
    request.fault = fault;
    if (!fault.isEmpty() && !ModemSimulator::faultFromName(fault) && request.error.isEmpty()) {
        request.error =
            QStringLiteral("%1=%2: the faults are %3")
                .arg(kFault, fault, ModemSimulator::faultNames().join(QStringLiteral(", ")));
    }
}

void TakeDistant(SimulatorRequest& request, const QString& settings) {
    QString error;
    if (!qz4tsim::ParseDistantModem(settings, &error) && request.error.isEmpty()) {
        request.error = QStringLiteral("%1=%2: %3").arg(kDistant, settings, error);
    }
    // Appended even when wrong; the error is what keeps such a request from being used.
    request.distant.append(settings);
}

} // namespace

SimulatorRequest ParseSimulatorArguments(const QStringList& arguments) {
    SimulatorRequest request;
    for (const QString& argument : arguments.mid(1)) {
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        // Section 1 to the end keeps later equals signs: "--simulator-distant=address=2,system=1"
        // gives the value "address=2,system=1".
        const QString value = argument.section(QLatin1Char('='), 1);
        const bool valued = argument.contains(QLatin1Char('='));
        if (name == kSimulator) {
            request.wanted = true;
            if (valued) {
                // "--simulator=" has a value that is empty. The blank gets it past TakeBand's test
                // for an absent band, so it is reported as wrong instead of quietly meaning band
                // 3.
                TakeBand(request, value.isEmpty() ? QStringLiteral(" ") : value);
            }
        } else if (name == kDistant && valued) {
            request.wanted = true;
            TakeDistant(request, value);
        } else if (name == kFault && valued) {
            request.wanted = true;
            // The blank has the same purpose here: an empty fault would be read as none.
            TakeFault(request, value.isEmpty() ? QStringLiteral(" ") : value);
        }
    }
    return request;
}

SimulatorRequest SimulatorRequestOf(const QString& band, const QString& fault,
                                    const QStringList& distant) {
    SimulatorRequest request;
    request.wanted = true;
    // Texts go in as they are, so an empty band means the default here, unlike "--simulator=" in
    // ParseSimulatorArguments.
    TakeBand(request, band);
    TakeFault(request, fault);
    for (const QString& settings : distant) {
        TakeDistant(request, settings);
    }
    return request;
}

SimulatorMode::SimulatorMode() = default;

SimulatorMode::~SimulatorMode() {
    // After takeOff() this is 0 and the override stays, since by then the port may have been given
    // to something else.
    if (attachedPort_ != 0) {
        PortMap::clearOverride(attachedPort_);
    }
}

bool SimulatorMode::prepare(const SimulatorRequest& request, QString* error,
                            const QStringList& defaultDistant) {
    // Built in a local and moved to simulator_ at the end, so a failure halfway leaves the member
    // as it was.
    auto simulator = std::make_unique<ModemSimulator>(request.band);
    if (!request.fault.isEmpty()) {
        // Dereferenced without a test: this relies on TakeFault having checked the name.
        simulator->setFault(*ModemSimulator::faultFromName(request.fault));
    }
    // The defaults stand in for an empty list and are not added to a list the request gives.
    for (const QString& settings : request.distant.isEmpty() ? defaultDistant : request.distant) {
        QString parseError;
        const auto distant = qz4tsim::ParseDistantModem(settings, &parseError);
        if (!distant || !simulator->addDistantModem(*distant)) {
            if (error) {
                *error = QStringLiteral("the simulated radio network cannot be built: %1")
                             .arg(distant ? simulator->errorString() : parseError);
            }
            return false;
        }
    }
    simulator_ = std::move(simulator);
    return true;
}

bool SimulatorMode::attach(int portNumber, QString* error) {
    if (!simulator_ || !simulator_->start()) {
        if (error) {
            *error = QStringLiteral("the modem simulator cannot start: %1")
                         .arg(simulator_ ? simulator_->errorString() : QString());
        }
        return false;
    }
    // Set only after a successful start, so a failed one leaves the port map alone.
    PortMap::setOverride(portNumber, simulator_->devicePath());
    attachedPort_ = portNumber;
    return true;
}

// The modem object is kept, so active() stays true and attach() can be called again.
void SimulatorMode::takeOff() {
    if (simulator_) {
        simulator_->stop();
    }
    attachedPort_ = 0;
}

bool SimulatorMode::start(const QStringList& arguments) {
    const SimulatorRequest request = ParseSimulatorArguments(arguments);
    if (!request.error.isEmpty()) {
        std::fprintf(stderr, "qz4t: %s\n", qPrintable(request.error));
        return false;
    }
    // Not asking for the simulator counts as success; the caller tells the cases apart with
    // active().
    if (!request.wanted) {
        return true;
    }
    QString error;
    if (!prepare(request, &error) || !attach(kWindowPort, &error)) {
        std::fprintf(stderr, "qz4t: %s\n", qPrintable(error));
        // attach() can fail with the modem already built; without the reset active() would report
        // a simulator that is not running.
        simulator_.reset();
        return false;
    }
    std::printf("qz4t: simulated modem of band %d attached as COM %d (%s)\n", request.band,
                kWindowPort, qPrintable(simulator_->devicePath()));
    for (const auto& distant : simulator_->distantModems()) {
        std::printf("qz4t: behind it, over the radio: a modem of band %d at address %d, system "
                    "code %d%s\n",
                    distant->band(), distant->address(), distant->systemCode(),
                    distant->config().echo ? ", echoing link-test frames" : "");
    }
    std::fflush(stdout);
    return true;
}
