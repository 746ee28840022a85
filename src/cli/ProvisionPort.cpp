/*
 * Takes one port through the units of a run. Each step starts from the callback of the step
 * before: a poll reads the modem, an answer claims the unit, then come the write, the read back
 * and, if asked for, the link test. Every way a claimed unit can end goes through record() and
 * then afterUnit(), which either turns to the next unit or finishes the port. The state kept along
 * the way tells an interrupt what may be cut short.
 */
#include "cli/ProvisionWorkers.h"

#include "cli/Cli.h"
#include "cli/CliVerify.h"
#include "core/link/LinkFrames.h"
#include "link/port/PortMap.h"
#include "link/port/QtSerialPort.h"
#include "link/trace/SerialTrace.h"

#include <QDateTime>

#include <sstream>

using namespace qz4t;

namespace provision {

namespace {

// Counted from the start of one read to the start of the next, not from its end.
constexpr int kPollIntervalMs = 1000;

// The text goes into a field of a one-line audit record, so the line ends at its tail are dropped.
std::string RmnLine(const Configuration& config) {
    std::string line = ToRmn(config);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    return line;
}

} // namespace

// One instance for the whole process, made at the first call and replaced as a whole by
// SetSimulatedModemHooks().
SimulatedModemHooks& Hooks() {
    static SimulatedModemHooks hooks;
    return hooks;
}

// The port number inside a configuration is not compared either, so a unit counts as the same
// whichever port wrote it.
bool SameContents(const Configuration& a, const Configuration& b) {
    return a.band == b.band && a.records == b.records;
}

// Opens nothing; start() does that. The timer is single-shot because polled() arms it again after
// each answer, so two reads never overlap.
PortWorker::PortWorker(Run& run, const ProvisionPort& port) : run_(run), port_(port) {
    label_ = port.kind == ProvisionPort::Kind::Device ? port.device.toStdString()
                                                      : "COM " + std::to_string(port.number);
    pollTimer_.setSingleShot(true);
    connect(&pollTimer_, &QTimer::timeout, this, [this] { poll(); });
}

// The link goes first, while the simulated modems and the trace stream it may still use exist. The
// retired hooks then see modems that no link is driving any more.
PortWorker::~PortWorker() {
    link_.reset();
    if (port_.kind != ProvisionPort::Kind::Port) {
        PortMap::clearOverride(port_.number);
    }
    for (std::size_t i = 0; i < modems_.size(); ++i) {
        if (Hooks().retired) {
            Hooks().retired(port_.number, static_cast<int>(i), *modems_[i]->simulator());
        }
    }
}

QString PortWorker::device() const {
    return PortMap::devicePath(port_.number);
}

// Puts a fresh simulated modem on the port. Earlier ones are taken off the line but stay in
// modems_ until the destructor, which hands them to the retired hook. On failure the message is
// set and the new modem is dropped.
bool PortWorker::attachModem(std::string& message) {
    auto modem = std::make_unique<SimulatorMode>();
    QString error;
    if (!modem->prepare(run_.settings().simulator, &error,
                        {QStringLiteral("address=2,system=1,echo")})) {
        message = error.toStdString();
        return false;
    }
    // Called before the modem is on the line, so a test can set it up before the first read. The
    // size is the index it gets once pushed.
    if (Hooks().attached) {
        Hooks().attached(port_.number, static_cast<int>(modems_.size()), *modem->simulator());
    }
    if (!modems_.empty()) {
        modems_.back()->takeOff(); // the modem done is taken off the line
    }
    if (!modem->attach(port_.number, &error)) {
        message = error.toStdString();
        return false;
    }
    modems_.push_back(std::move(modem));
    return true;
}

bool PortWorker::start(std::string& message) {
    if (port_.kind == ProvisionPort::Kind::Device) {
        PortMap::setOverride(port_.number, port_.device);
    } else if (port_.kind == ProvisionPort::Kind::Simulator && !attachModem(message)) {
        return false;
    }
    std::unique_ptr<SerialPort> serial = std::make_unique<QtSerialPort>();
    // The stream writes through the buffer and the port's trace through the stream. The members
    // are declared in that order, ahead of link_, so they are destroyed after it.
    if (run_.settings().trace) {
        traceBuffer_ = std::make_unique<PrefixBuffer>(run_.err(), label_ + ": ");
        traceStream_ = std::make_unique<std::ostream>(traceBuffer_.get());
        serial = std::make_unique<TracingSerialPort>(std::move(serial),
                                                     std::make_unique<SerialTrace>(*traceStream_));
    } else {
        serial = std::make_unique<TracingSerialPort>(std::move(serial));
    }
    link_ = std::make_unique<PortLink>(std::move(serial), port_.number);
    // Channels count from 0 here and from 1 on screen: channel 2 of a write shows as "writing
    // 3/8". While polling, channel 0 is not shown, since an empty line is tried there about once a
    // second; "reading 2/8" is the first sign of a modem.
    connect(link_.get(), &PortLink::progress, this, [this](int channel) {
        const char* step = state_ == State::Writing                  ? "writing"
                           : state_ == State::Verifying              ? "verifying"
                           : channel > 0 && state_ == State::Polling ? "reading"
                                                                     : nullptr;
        if (step) {
            run_.live(*this, run_.unit(unit_).name + " " + step + " " +
                                 std::to_string(channel + 1) + "/8");
        }
    });
    // Left to the event loop: a port finishing inside start() would ask the loop to quit before it
    // runs, and that request would be lost.
    QTimer::singleShot(0, this, [this] { takeUnit(); });
    return true;
}

// Only peeks, so several ports may wait for the same unit, and the first whose modem answers gets
// it. Clearing the last note lets the first note for this unit be reported even if its text is the
// same.
void PortWorker::takeUnit() {
    // The unit waited for; it is taken only when a modem answers (polled).
    const auto unit = run_.peek();
    if (!unit) {
        finish();
        return;
    }
    unit_ = *unit;
    lastWaitNote_.clear();
    run_.report(*this, "waiting", run_.unit(unit_).name,
                "waiting for the modem of unit " + run_.unit(unit_).name);
    poll();
}

void PortWorker::poll() {
    if (run_.stopping()) {
        finish();
        return;
    }
    state_ = State::Polling;
    // Started before the read, so that the time the read takes counts towards the interval.
    pollClock_.start();
    link_->read([this](LinkOutcome outcome, Configuration modem) { polled(outcome, modem); });
}

// Judges the answer to a poll: finish, wait on with a note, or claim the unit and settle or write
// it.
void PortWorker::polled(const LinkOutcome& outcome, const Configuration& modem) {
    if (run_.stopping()) {
        finish();
        return;
    }
    // Every unit left was taken by other ports meanwhile: nothing to wait for here.
    const auto waited = run_.peek();
    if (!waited) {
        finish();
        return;
    }
    // Another port may have claimed the unit during the read. If two ports wait for unit 0 and the
    // other one's modem answers first, this port goes on with unit 1.
    unit_ = *waited;
    std::string note;
    // With lastHeld_ empty the contents cannot be compared, so only a failed read ends the wait.
    if (awaitingChange_ && (!outcome.ok || (lastHeld_ && !SameContents(modem, *lastHeld_)))) {
        awaitingChange_ = false; // taken off, or another modem answers
    }
    if (outcome.ok && awaitingChange_) {
        note = "the modem of the unit before is still connected; connect the modem for unit " +
               run_.unit(unit_).name;
    } else if (outcome.ok) {
        if (const UnitPlan* other = run_.doneUnitHeldBy(modem, unit_)) {
            note = "the modem connected holds unit " + other->name +
                   "; connect the modem for unit " + run_.unit(unit_).name;
        } else {
            // Never empty here: claim() scans as peek() did above, and nothing in between moves
            // next_ or sets the stop.
            unit_ = *run_.claim(); // the unit peeked at, taken now that a modem answers
            const UnitPlan& unit = run_.unit(unit_);
            record_ = AuditRecord();
            record_.unit = unit.name;
            // Counts on from the history: after two attempts in the log this one is number 3.
            record_.attempt = run_.nextAttempt(unit.name);
            record_.port = port_.number;
            record_.device = device().toStdString();
            record_.band = unit.config.band;
            record_.before = RmnLine(modem);
            // Kept for the two endings below that write nothing; afterUnit() then waits for a
            // modem that differs from this one.
            lastHeld_ = modem;
            written_ = unit.config;
            // The copy carries this port's number. UnitsDone() compares band and records only, so
            // a later run on another port still finds the unit done.
            written_.port = port_.number;
            record_.written = RmnLine(written_);
            if (SameContents(modem, unit.config)) {
                record_.verify = std::string(AuditVerify::Held);
                record(AuditStatus::AlreadyHeld, ExitSuccess,
                       "the modem held the unit's configuration already; not written");
                afterUnit(true, "");
                return;
            }
            // Nothing is written. The claim stands, so this run does not offer the unit again; a
            // later run does, as the log does not show it done.
            if (modem.band != unit.config.band) {
                record_.verify = std::string(AuditVerify::NotRun);
                const std::string message = std::string(LinkText::BandsDoNotMatch) +
                                            " (the modem is band " + std::to_string(modem.band) +
                                            ", the unit band " + std::to_string(unit.config.band) +
                                            ")";
                record(AuditStatus::Failed, ExitLinkFailure, message);
                afterUnit(false, message);
                return;
            }
            write();
            return;
        }
    } else {
        note = "no modem yet (" + outcome.message + ")";
    }
    // Reported only when it changes, or an idle port would print the same line at every poll.
    if (note != lastWaitNote_) {
        lastWaitNote_ = note;
        run_.report(*this, "waiting", run_.unit(unit_).name, note);
    }
    state_ = State::Waiting;
    // A read of 300 ms leaves 700 ms to wait; one of 1500 ms leaves 0, and the next poll follows
    // as soon as the loop gets to it.
    pollTimer_.start(std::max<qint64>(0, kPollIntervalMs - pollClock_.elapsed()));
}

void PortWorker::write() {
    state_ = State::Writing;
    const std::string& name = run_.unit(unit_).name;
    run_.report(*this, "writing", name, "unit " + name + ": writing");
    link_->write(written_, [this](LinkOutcome outcome) {
        if (!outcome.ok) {
            lastHeld_.reset(); // part of it may have been stored
            record_.verify = std::string(AuditVerify::NotRun);
            record(AuditStatus::Failed, ExitLinkFailure, outcome.message);
            afterUnit(false, outcome.message);
            return;
        }
        verify();
    });
}

// Reads the modem back and compares it with written_. lastHeld_ is emptied first, because the
// write changed the modem: if this read fails, its contents are unknown.
void PortWorker::verify() {
    state_ = State::Verifying;
    const std::string& name = run_.unit(unit_).name;
    run_.report(*this, "verifying", name, "unit " + name + ": verifying");
    lastHeld_.reset();
    link_->read([this](LinkOutcome outcome, Configuration modem) {
        if (!outcome.ok) {
            record_.verify = std::string(AuditVerify::NotRun);
            const std::string message = "verify: " + outcome.message;
            record(AuditStatus::Failed, ExitLinkFailure, message);
            afterUnit(false, message);
            return;
        }
        lastHeld_ = modem;
        const std::vector<Difference> differences = VerifyDifferences(written_, modem);
        if (!differences.empty()) {
            std::string message = "verify failed:";
            for (const Difference& d : differences) {
                // Channels are stored from 1, so channel 0 becomes 1; a difference that belongs to
                // no channel is stored as -1.
                record_.differences.push_back(
                    {d.channel < 0 ? -1 : d.channel + 1, d.column, d.first, d.second});
                message += d.channel < 0 ? " " : " Channel " + std::to_string(d.channel + 1) + ", ";
                message += d.column + " written " + d.first + ", read " + d.second + ";";
            }
            // Drops the semicolon after the last difference; the list is not empty, so there is
            // one.
            message.pop_back();
            record_.verify = std::string(AuditVerify::Failed);
            record(AuditStatus::Failed, ExitVerifyFailed, message);
            afterUnit(false, message);
            return;
        }
        record_.verify = std::string(AuditVerify::Passed);
        // Nothing is recorded yet: the unit's single audit line waits for the test, and a failed
        // test fails the unit although its verify passed.
        if (run_.settings().linkTestTarget) {
            linkTest();
            return;
        }
        record(AuditStatus::Verified, ExitSuccess, "written and verified");
        afterUnit(true, "");
    });
}

// Tests with the channel 0 values just written and verified. Only the link outcome decides here
// between done and failed; lost frames are recorded and reported.
void PortWorker::linkTest() {
    state_ = State::Testing;
    const ProvisionSettings& settings = run_.settings();
    LinkTestRequest request;
    request.target = *settings.linkTestTarget;
    request.frames = settings.linkTestFrames;
    request.sysCode = written_.at(0, SysCodeField);
    request.pwSavOff = written_.at(0, PwSavOffField);
    request.baudRadio = written_.at(0, BaudRadioField);
    const std::string& name = run_.unit(unit_).name;
    run_.report(*this, "link-test", name,
                "unit " + name + ": link test, " + std::to_string(request.frames) +
                    " frames to address " + std::to_string(request.target));
    link_->linkTest(request, [this, request](LinkTestOutcome outcome) {
        AuditLinkTest test;
        test.target = request.target;
        test.sent = outcome.sent;
        // Frames not judged count neither way: 10 sent, 9 judged and 2 lost give 7 echoed.
        test.echoed = outcome.statistics.judged() - outcome.statistics.lost();
        test.lostPercent = outcome.statistics.lostPercent();
        test.roundTripMs = outcome.statistics.lastRoundTripMs();
        // Set before the outcome is checked, so a failed test keeps its counts in the log.
        record_.linkTest = test;
        if (!outcome.link.ok) {
            const std::string message = "link test: " + outcome.link.message;
            record(AuditStatus::Failed, ExitLinkFailure, message);
            afterUnit(false, message);
            return;
        }
        record(AuditStatus::Verified, ExitSuccess,
               "written and verified; link test: " + std::to_string(test.echoed) + " of " +
                   std::to_string(test.sent) + " frames echoed");
        afterUnit(true, "");
    });
}

// Completes the record and hands it to the run. Called once per claimed unit, after the verify
// result is set and before afterUnit(), which relies on the run's updated state. The time is that
// of the unit's end.
void PortWorker::record(std::string_view status, int exit, const std::string& message) {
    record_.time = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
    record_.status = std::string(status);
    record_.exit = exit;
    record_.message = message;
    run_.recorded(unit_, record_);
}

// Closes the port and moves on. A failed unit is not tried again in this run, so `done` changes
// only the report.
void PortWorker::afterUnit(bool done, const std::string& message) {
    link_->closePort();
    awaitingChange_ = true;
    const std::string name = run_.unit(unit_).name;
    const bool more = !run_.stopping() && run_.anyLeft();
    const std::string next = more ? "; connect the next modem" : "";
    if (done) {
        run_.report(*this, "done", name, "unit " + name + " done" + next);
    } else {
        run_.report(*this, "failed", name, "unit " + name + " failed: " + message + next);
    }
    if (!more) {
        finish();
        return;
    }
    if (port_.kind == ProvisionPort::Kind::Simulator) {
        std::string error;
        if (!attachModem(error)) {
            run_.err() << "qz4t-cli: " << label_ << ": " << error << "\n";
            finish();
            return;
        }
        // The new modem may hold the same contents as the last, and no silence need come between
        // them; waiting for a change could go on forever.
        awaitingChange_ = false; // a modem of its own making
    }
    takeUnit();
}

// The run has set its stop flag before this call. A waiting port has no exchange whose callback
// could end it, so it finishes here; the other states end through their callbacks.
void PortWorker::interrupt() {
    switch (state_) {
    case State::Waiting:
        pollTimer_.stop();
        finish();
        break;
    case State::Polling:
        link_->cancelRead(); // its answer finds the run stopping
        break;
    case State::Testing:
        link_->stopLinkTest();
        break;
    default:
        break; // a write and its verify go on to their end
    }
}

void PortWorker::finish() {
    if (state_ == State::Finished) {
        return;
    }
    // Set before workerFinished(), which asks every worker, this one included, whether it has
    // finished.
    state_ = State::Finished;
    pollTimer_.stop();
    if (link_) {
        link_->closePort();
    }
    run_.workerFinished();
}

} // namespace provision
