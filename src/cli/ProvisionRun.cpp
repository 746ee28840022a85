/*
 * Runs all ports in one event loop and gathers what they report. exec() creates and starts the
 * workers, which then call back with each unit's record, their messages and their end; the last
 * one to finish stops the loop. The counts and failure flags gathered on the way make up the
 * summary and the exit code.
 */
#include "cli/ProvisionWorkers.h"

#include "cli/Cli.h"
#include "cli/CliInterrupt.h"
#include "core/files/JsonValue.h"

#include <sstream>

using namespace qz4t;

namespace provision {

// A log that cannot be written does not stop the run: it is reported once, later lines are still
// tried, and the exit code tells of it if nothing else failed.
void Run::recorded(std::size_t index, const AuditRecord& record) {
    const QString error = AppendAuditLine(settings_.logPath, AuditLine(record), settings_.ownLog);
    if (!error.isEmpty() && !logFailed_) {
        logFailed_ = true;
        err_ << "qz4t-cli: " << settings_.logPath.toStdString()
             << ": the audit log cannot be written: " << error.toStdString() << "\n";
    }
    if (record.done()) {
        // From here on doneUnitHeldBy() also recognises a modem with this unit's configuration.
        done_[index] = true;
        (record.status == AuditStatus::Verified ? verified_ : held_)++;
        return;
    }
    ++failed_;
    (record.exit == ExitVerifyFailed ? verifyFailed_ : linkFailed_) = true;
}

void Run::clearLive() {
    if (liveShown_) {
        // Back to the first column, then erase to the end of the line.
        out_ << "\r\033[K";
        liveShown_ = false;
    }
}

// Joins the ports in label order, as in "COM 1: A writing 3/8 | COM 2: B reading 2/8". No newline
// follows, so clearLive() can wipe it; hence the flush.
void Run::drawLive() {
    std::string line;
    for (const auto& [label, text] : live_) {
        line += (line.empty() ? "" : " | ") + label + ": " + text;
    }
    if (!line.empty()) {
        out_ << line;
        liveShown_ = true;
    }
    out_.flush();
}

void Run::live(const PortWorker& port, const std::string& text) {
    if (!settings_.terminal) {
        return;
    }
    live_[port.label()] = text;
    clearLive();
    drawLive();
}

void Run::report(const PortWorker& port, std::string_view kind, const std::string& unit,
                 const std::string& text) {
    if (settings_.terminal) {
        // This port's step is over, so its live text goes; the other ports' texts are drawn again
        // below the message.
        live_.erase(port.label());
        clearLive();
    }
    switch (settings_.output) {
    case ProvisionSettings::Output::Quiet:
        break;
    case ProvisionSettings::Output::Json:
        out_ << "{\"event\": " << JsonQuote(kind) << ", \"port\": " << port.number()
             << ", \"device\": " << JsonQuote(port.device().toStdString())
             << ", \"unit\": " << JsonQuote(unit) << ", \"message\": " << JsonQuote(text) << "}\n";
        break;
    case ProvisionSettings::Output::Progress:
        out_ << port.label() << ": " << text << "\n";
        break;
    }
    if (settings_.terminal) {
        drawLive();
    }
    out_.flush();
    // Quiet and Json show no plain failure line on the output stream, so it goes to the error
    // stream; Progress has printed it already.
    if (kind == "failed" && settings_.output != ProvisionSettings::Output::Progress) {
        err_ << "qz4t-cli: " << port.label() << ": " << text << "\n";
    }
}

// Abandoned ports count as finished, so they do not keep the loop running.
void Run::workerFinished() {
    for (const auto& worker : workers_) {
        if (!worker->finished()) {
            return;
        }
    }
    loop_.quit();
}

void Run::summary() {
    clearLive();
    // Covers the whole roster, failed units included, so the numbers need not add up. With 5
    // units, 2 done earlier, 1 verified now and 1 failed, it says 1 verified, 0 already held, 1
    // failed, 2 not done.
    int notDone = 0;
    for (const bool done : done_) {
        notDone += done ? 0 : 1;
    }
    std::ostringstream text;
    text << units_.size() << (units_.size() == 1 ? " unit: " : " units: ") << verified_
         << " verified, " << held_ << " already held, " << failed_ << " failed, " << notDone
         << " not done";
    if (settings_.output == ProvisionSettings::Output::Json) {
        out_ << "{\"event\": \"summary\", \"verified\": " << verified_
             << ", \"alreadyHeld\": " << held_ << ", \"failed\": " << failed_
             << ", \"notDone\": " << notDone
             << ", \"log\": " << JsonQuote(settings_.logPath.toStdString())
             << ", \"message\": " << JsonQuote(text.str()) << "}\n";
    } else if (settings_.output == ProvisionSettings::Output::Progress) {
        out_ << text.str() << " (log: " << settings_.logPath.toStdString() << ")\n";
    }
    out_.flush();
}

int Run::exec() {
    std::size_t already = 0;
    for (const bool done : done_) {
        already += done ? 1 : 0;
    }
    if (already > 0 && settings_.output == ProvisionSettings::Output::Progress) {
        out_ << "resuming: " << already << " of " << units_.size()
             << " units done already (audit log " << settings_.logPath.toStdString() << ")\n";
    }
    CliInterrupt interrupt;
    QObject::connect(&interrupt, &CliInterrupt::interrupted, this, [this] {
        if (stopping_) {
            return;
        }
        // Set before the workers are told, because their callbacks, peek() and claim() look at it.
        // A second interrupt changes nothing.
        stopping_ = true;
        err_ << "qz4t-cli: interrupted: the exchanges under way end, no new unit starts\n";
        for (const auto& worker : workers_) {
            if (!worker->finished()) {
                worker->interrupt();
            }
        }
    });
    for (const ProvisionPort& port : settings_.ports) {
        workers_.push_back(std::make_unique<PortWorker>(*this, port));
    }
    // If no port starts, nobody would ever quit the loop, so it is not entered.
    bool started = false;
    for (const auto& worker : workers_) {
        std::string message;
        if (worker->start(message)) {
            started = true;
        } else {
            err_ << "qz4t-cli: " << worker->label() << ": " << message << "\n";
            // The other ports carry on, but the exit code reports a link failure even if they
            // finish every unit.
            linkFailed_ = true;
            worker->abandon();
        }
    }
    // A port's first step comes from the loop, so no port has finished before it runs.
    if (started) {
        loop_.exec();
    }
    // Done while the run is still whole: the workers refer to it, and their destructors close the
    // links and call the retired hooks before the summary.
    workers_.clear();
    summary();
    // The first match wins: interrupted, then verify, then link, then log. One verify failure and
    // one link failure give ExitVerifyFailed.
    if (stopping_) {
        return ExitInterrupted;
    }
    if (verifyFailed_) {
        return ExitVerifyFailed;
    }
    if (linkFailed_ || failed_ > 0) {
        return ExitLinkFailure;
    }
    // A unit done but not in the log would be provisioned again, or handed over unrecorded.
    return logFailed_ ? ExitRefused : ExitSuccess;
}

} // namespace provision

// Has to come before RunProvisioning(), as the first modems are attached while the ports start.
// Empty hooks switch the calls off.
void SetSimulatedModemHooks(SimulatedModemHooks hooks) {
    provision::Hooks() = std::move(hooks);
}

int RunProvisioning(const ProvisionSettings& settings, const std::vector<UnitPlan>& units,
                    const std::vector<ReportRow>& history, std::ostream& out, std::ostream& err) {
    // The run keeps references to the settings, units and streams, which the caller holds until
    // exec() returns; the history is read only in the constructor.
    provision::Run run(settings, units, history, out, err);
    return run.exec();
}
