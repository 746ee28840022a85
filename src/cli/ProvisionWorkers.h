#pragma once
// The two halves of a provisioning run (ProvisionRun.h): the run, which hands out the units and
// keeps the audit log, the output and the exit code, and a worker per port, which takes a unit
// through its steps on its own link. Only ProvisionRun.cpp and ProvisionPort.cpp include this.

#include "cli/PrefixStream.h"
#include "cli/ProvisionLink.h"
#include "cli/ProvisionRun.h"
#include "link/simulator/SimulatorMode.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace provision {

using qz4t::AuditRecord;
using qz4t::Configuration;
using qz4t::UnitPlan;

// What the tests hook into the simulated modems a run attaches.
SimulatedModemHooks& Hooks();
// Two configurations with the same band and records (their checksums aside).
bool SameContents(const Configuration& a, const Configuration& b);

class Run;

// One port: its link, the unit under way and the steps of that unit.
class PortWorker : public QObject {
public:
    PortWorker(Run& run, const ProvisionPort& port);
    ~PortWorker() override;

    bool start(std::string& message);
    void interrupt();
    // The port could not be set up: it takes no unit.
    void abandon() { state_ = State::Finished; }
    bool finished() const { return state_ == State::Finished; }
    const std::string& label() const { return label_; }
    QString device() const;
    int number() const { return port_.number; }

private:
    enum class State { Idle, Waiting, Polling, Writing, Verifying, Testing, Finished };

    bool attachModem(std::string& message);
    void takeUnit();
    void poll();
    void polled(const LinkOutcome& outcome, const Configuration& modem);
    void write();
    void verify();
    void linkTest();
    void record(std::string_view status, int exit, const std::string& message);
    void afterUnit(bool done, const std::string& message);
    void finish();

    Run& run_;
    ProvisionPort port_;
    std::string label_;
    std::unique_ptr<PrefixBuffer> traceBuffer_;
    std::unique_ptr<std::ostream> traceStream_;
    std::unique_ptr<PortLink> link_;
    std::vector<std::unique_ptr<SimulatorMode>> modems_;
    QTimer pollTimer_;
    QElapsedTimer pollClock_;
    State state_ = State::Idle;
    std::string lastWaitNote_;

    // What the modem of the unit before held at its end (nothing when a write broke off), and
    // whether that modem may still be on the line: the next unit waits until the line has
    // fallen silent or another modem answers, so that a modem is never taken twice.
    std::optional<Configuration> lastHeld_;
    bool awaitingChange_ = false;

    // The unit under way.
    std::size_t unit_ = 0;
    AuditRecord record_;
    Configuration written_;
};

class Run : public QObject {
public:
    Run(const ProvisionSettings& settings, const std::vector<UnitPlan>& units,
        const std::vector<qz4t::ReportRow>& history, std::ostream& out, std::ostream& err)
        : settings_(settings), units_(units), out_(out), err_(err) {
        done_ = UnitsDone(units, history);
        for (const qz4t::ReportRow& row : history) {
            attempts_[row.last.unit] += row.attempts;
        }
    }

    int exec();

    const ProvisionSettings& settings() const { return settings_; }
    const UnitPlan& unit(std::size_t index) const { return units_[index]; }
    bool stopping() const { return stopping_; }
    std::ostream& err() { return err_; }

    // The next unit not done and not taken by a port; nothing when none is left (or the run
    // is stopping). A port takes a unit only once a modem has answered on it, so a port
    // without a modem never holds one up.
    std::optional<std::size_t> claim() {
        while (!stopping_ && next_ < units_.size()) {
            const std::size_t index = next_++;
            if (!done_[index]) {
                return index;
            }
        }
        return std::nullopt;
    }
    // The unit claim() would give, without taking it.
    std::optional<std::size_t> peek() const {
        for (std::size_t i = next_; !stopping_ && i < units_.size(); ++i) {
            if (!done_[i]) {
                return i;
            }
        }
        return std::nullopt;
    }
    bool anyLeft() const {
        for (std::size_t i = next_; i < units_.size(); ++i) {
            if (!done_[i]) {
                return true;
            }
        }
        return false;
    }
    int nextAttempt(const std::string& unit) { return ++attempts_[unit]; }
    // The done unit, other than `except`, whose configuration the modem holds.
    const UnitPlan* doneUnitHeldBy(const Configuration& modem, std::size_t except) const {
        for (std::size_t i = 0; i < units_.size(); ++i) {
            if (i != except && done_[i] && SameContents(units_[i].config, modem)) {
                return &units_[i];
            }
        }
        return nullptr;
    }

    void recorded(std::size_t index, const AuditRecord& record);
    void report(const PortWorker& port, std::string_view kind, const std::string& unit,
                const std::string& text);
    // The channel an exchange of a port has come to, on the terminal's last line.
    void live(const PortWorker& port, const std::string& text);
    void workerFinished();

private:
    void summary();
    void clearLive();
    void drawLive();

    const ProvisionSettings& settings_;
    const std::vector<UnitPlan>& units_;
    std::ostream& out_;
    std::ostream& err_;
    std::vector<bool> done_;
    std::map<std::string, int> attempts_;
    std::size_t next_ = 0;
    bool stopping_ = false;
    bool verifyFailed_ = false;
    bool linkFailed_ = false;
    bool logFailed_ = false;
    int verified_ = 0;
    int held_ = 0;
    int failed_ = 0;
    std::vector<std::unique_ptr<PortWorker>> workers_;
    std::map<std::string, std::string> live_; // by port label
    bool liveShown_ = false;
    QEventLoop loop_;
};

} // namespace provision
