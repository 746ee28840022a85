/*
 * Plays a modem on the master side of a pseudo-terminal. Bytes read there go, at once or at line
 * speed, into a frame splitter; a handler for the frame's kind answers a local read, stores and
 * acknowledges a local write, or passes a remote frame to a distant modem. Answers queue in one
 * output buffer that a timer drains. The selected fault alters local answers only. Everything runs
 * from event loop callbacks, and a handler may close the port under its caller, so loops and
 * delayed callbacks compare a generation counter, raised by start and stop, before they go on.
 */
#include "ModemSimulator.h"

#include "core/files/ConfigFormat.h"
#include "core/model/Bands.h"
#include "core/model/Defaults.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <string>
#include <unistd.h>

using qz4tsim::IncomingFrame;
using qz4tsim::WireBytes;

namespace {

struct FaultNameRow {
    ModemSimulator::Fault fault;
    const char* name;
};

// Searched by fault in faultName and by text in faultFromName; the row order is the order
// faultNames lists. A fault without a row has an empty name and cannot be chosen by text.
constexpr FaultNameRow kFaultNames[] = {
    {ModemSimulator::Fault::None, "none"},
    {ModemSimulator::Fault::Silence, "silence"},
    {ModemSimulator::Fault::Answer57Chars, "answer-57"},
    {ModemSimulator::Fault::Answer59Chars, "answer-59"},
    {ModemSimulator::Fault::LowerCaseHex, "lower-case-hex"},
    {ModemSimulator::Fault::BadChecksum, "bad-checksum"},
    {ModemSimulator::Fault::WrongChannel, "wrong-channel"},
    {ModemSimulator::Fault::Band0, "band-0"},
    {ModemSimulator::Fault::Band9, "band-9"},
    {ModemSimulator::Fault::AckLowNibbleNot6, "ack-not-6"},
    {ModemSimulator::Fault::TwoCharAck, "two-char-ack"},
    {ModemSimulator::Fault::AckOtherBand, "ack-other-band"},
    {ModemSimulator::Fault::LateAnswer, "late-answer"},
    {ModemSimulator::Fault::HangUp, "hang-up"},
    {ModemSimulator::Fault::StoreChangedByte, "store-changed-byte"},
};

} // namespace

// Sets up the table and the timers only; no port exists until start() succeeds.
ModemSimulator::ModemSimulator(int band, QObject* parent) : QObject(parent), band_(band) {
    loadDefaults();
    paceTimer_.setTimerType(Qt::PreciseTimer);
    paceTimer_.setInterval(1);
    connect(&paceTimer_, &QTimer::timeout, this, &ModemSimulator::pump);
    quietTimer_.setSingleShot(true);
    quietTimer_.setInterval(qz4tsim::kQuietMs);
    connect(&quietTimer_, &QTimer::timeout, this, [this] {
        // Bytes already waiting, or still on their way, arrived before the spell ended.
        onReadable();
        // If the read left a frame unfinished, takeFrames has restarted the timer, and paced bytes
        // may still wait in in_. In both cases the line is not quiet yet, and ending the frame now
        // would cut it short.
        if (!quietTimer_.isActive() && in_.isEmpty()) {
            takeFrames(true);
        }
    });
    receiveTimer_.setTimerType(Qt::PreciseTimer);
    receiveTimer_.setSingleShot(true);
    connect(&receiveTimer_, &QTimer::timeout, this, &ModemSimulator::takeInReceived);
    // Never restarted, so the due times computed from it stay comparable across stop() and
    // start().
    receiveClock_.start();
}

ModemSimulator::~ModemSimulator() {
    stop();
}

// An unsupported band gets the defaults of the start band, while band_ itself stays as given.
void ModemSimulator::loadDefaults() {
    qz4t::FillDefaults(table_, qz4t::IsSupportedBand(band_) ? band_ : qz4t::kStartBand);
}

// May be called on a running simulator: the old port is closed first. On failure the reason is in
// error_ and the simulator stays stopped.
bool ModemSimulator::start(const QString& symlinkPath) {
    stop();
    error_.clear();
    if (!pty_.open(symlinkPath)) {
        error_ = pty_.errorString();
        return false;
    }
    ++generation_;
    notifier_ = std::make_unique<QSocketNotifier>(pty_.masterFd(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ModemSimulator::onReadable);
    return true;
}

// Raising the generation first makes delayed sends and hang-ups of this port void. The notifier
// goes before the descriptor it watches is closed. Unsent and unread bytes are lost; the table,
// the counters, the fault and the distant modems stay.
void ModemSimulator::stop() {
    ++generation_;
    dropNotifier();
    paceTimer_.stop();
    quietTimer_.stop();
    receiveTimer_.stop();
    in_.clear();
    inDue_.clear();
    out_.clear();
    hangUpWhenSent_ = false;
    splitter_.clear();
    pty_.close();
}

void ModemSimulator::dropNotifier() {
    if (notifier_) {
        // This may run inside the notifier's own signal: let the event loop delete it.
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
}

QString ModemSimulator::devicePath() const {
    return pty_.symlinkPath().isEmpty() ? pty_.slavePath() : pty_.symlinkPath();
}

// Band and records change only after the whole line has parsed, so a failed load leaves both as
// they were and sets error_.
bool ModemSimulator::loadConfigFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    const QByteArray contents = file.readAll();
    const std::string text(contents.constData(), static_cast<std::size_t>(contents.size()));
    const qz4t::ParsedConfig parsed = qz4t::ParseConfigLine(qz4t::FirstTextField(text));
    if (parsed.error != qz4t::ConfigError::None) {
        error_ = path + (parsed.error == qz4t::ConfigError::Band
                             ? QStringLiteral(": band %1 not supported").arg(parsed.band)
                             : QStringLiteral(": not a valid configuration line"));
        return false;
    }
    band_ = parsed.band;
    qz4t::ApplyRecords(table_, parsed.records);
    return true;
}

// Any negative channel means that the fault applies to all channels.
void ModemSimulator::setFault(Fault fault, int channel) {
    fault_ = fault;
    faultChannel_ = channel < 0 ? -1 : channel;
}

// The last write frame that named this channel, even one that was refused, because acceptWrite
// keeps it before checking it. Empty for a channel out of range.
QByteArray ModemSimulator::lastFrame(int channel) const {
    if (channel < 0 || channel >= qz4t::kChannelCount) {
        return QByteArray();
    }
    return lastFrames_[static_cast<std::size_t>(channel)];
}

ModemSimulator::Fault ModemSimulator::faultAt(int channel) const {
    if (faultChannel_ < 0 || faultChannel_ == channel) {
        return fault_;
    }
    return Fault::None;
}

int ModemSimulator::reportedBand(Fault fault) const {
    switch (fault) {
    case Fault::Band0:
        return 0;
    case Fault::Band9:
        return 9;
    default:
        return band_;
    }
}

// Reads until EAGAIN. receive() can end in stop(), which closes the descriptor, hence the
// generation check before every read.
void ModemSimulator::onReadable() {
    const quint64 generation = generation_;
    char chunk[1024];
    while (generation == generation_ && pty_.isOpen()) {
        const ssize_t n = ::read(pty_.masterFd(), chunk, sizeof chunk);
        if (n > 0) {
            receive(QByteArray(chunk, static_cast<int>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        // End of input or an error (the slave side is held open by the pseudo-terminal itself,
        // so this is not expected): look again a little later instead of spinning.
        if (notifier_) {
            notifier_->setEnabled(false);
            QTimer::singleShot(50, this, [this, generation] {
                if (generation == generation_ && notifier_) {
                    notifier_->setEnabled(true);
                }
            });
        }
        return;
    }
}

// Sets both directions; call setReceivePacing afterwards to give the input a different setting.
void ModemSimulator::setPacing(bool on) {
    pacing_ = on;
    setReceivePacing(on);
}

void ModemSimulator::setReceivePacing(bool on) {
    receivePacing_ = on;
    // Bytes still waiting are delivered at once, ahead of any that arrive later. They leave in_
    // and inDue_ first, because a handler run by takeFrames may call stop().
    if (!on && !in_.isEmpty()) {
        receiveTimer_.stop();
        const QByteArray waiting = in_;
        in_.clear();
        inDue_.clear();
        splitter_.feed(waiting);
        takeFrames(false);
    }
}

void ModemSimulator::receive(const QByteArray& bytes) {
    if (!receivePacing_) {
        splitter_.feed(bytes);
        takeFrames(false);
        return;
    }
    const qint64 now = receiveClock_.nsecsElapsed();
    // Input beyond the limit is dropped. in_ and inDue_ grow by the same count, since entry i of
    // one belongs to byte i of the other.
    const int taken =
        static_cast<int>(std::min<qsizetype>(bytes.size(), kMaxPendingInput - in_.size()));
    for (int i = 0; i < taken; ++i) {
        // Each byte occupies the line for one byte time after the one before it. On an idle line
        // three bytes arriving together fall due 1, 2 and 3 byte times from now; a chunk that
        // follows at once starts at 4.
        lineFreeAt_ = std::max(lineFreeAt_, now) + kNsPerByte;
        inDue_.push_back(lineFreeAt_);
    }
    in_.append(bytes.constData(), taken);
    // A running timer already waits for the oldest byte, which is due before these.
    if (!receiveTimer_.isActive()) {
        takeInReceived();
    }
}

// Hands the bytes the line has carried by now to the frame splitter and waits for the next.
void ModemSimulator::takeInReceived() {
    const quint64 generation = generation_;
    const qint64 now = receiveClock_.nsecsElapsed();
    int count = 0;
    // Due times only grow along the queue, so the first byte not yet due ends the search.
    while (count < in_.size() && inDue_[static_cast<std::size_t>(count)] <= now) {
        ++count;
    }
    if (count > 0) {
        const QByteArray carried = in_.left(count);
        in_.remove(0, count);
        inDue_.erase(inDue_.begin(), inDue_.begin() + count);
        splitter_.feed(carried);
        takeFrames(false);
    }
    if (generation == generation_ && !in_.isEmpty()) {
        const qint64 wait = inDue_.front() - receiveClock_.nsecsElapsed();
        // Rounded up to whole milliseconds so that the timer does not fire before the byte is due:
        // 1.2 ms left gives 2, and an overdue byte gives 0.
        receiveTimer_.start(static_cast<int>(std::max<qint64>(0, (wait + 999999) / 1000000)));
    }
}

// Handles every frame the splitter can complete now. A handler may hang up, after which the
// generation differs and neither the loop nor the quiet timer may continue.
void ModemSimulator::takeFrames(bool quiet) {
    const quint64 generation = generation_;
    while (generation == generation_) {
        const std::optional<IncomingFrame> frame = splitter_.next(quiet);
        if (!frame) {
            break;
        }
        dispatch(*frame);
    }
    if (generation == generation_ && splitter_.waitingForQuiet()) {
        quietTimer_.start(); // restarted by every arrival: a quiet spell ends what has begun
    } else {
        quietTimer_.stop();
    }
}

// One handler per kind of frame.
void ModemSimulator::dispatch(const IncomingFrame& frame) {
    // Emitted before the handler runs, so a directly connected slot still sees the counters and
    // the table as they were before this frame.
    emit frameReceived(frame.bytes);
    switch (frame.kind) {
    case qz4tsim::FrameKind::LocalRead:
        answerRead(frame);
        break;
    case qz4tsim::FrameKind::LocalWrite:
        acceptWrite(frame);
        break;
    case qz4tsim::FrameKind::Remote:
        forwardRemote(frame);
        break;
    }
}

// Faults in the byte values are applied before encoding, faults in the characters afterwards.
// Requests that name no channel are counted too.
void ModemSimulator::answerRead(const IncomingFrame& frame) {
    ++readRequests_;
    const int channel = frame.channel;
    if (channel < 0) {
        return; // no such channel: a modem stays silent
    }
    const Fault fault = faultAt(channel);
    if (fault == Fault::Silence) {
        return;
    }
    const int band = reportedBand(fault);
    WireBytes bytes = qz4tsim::AnswerBytes(table_, band, channel);
    if (fault == Fault::WrongChannel) {
        // Channel 7 wraps to 0: in band 3 the first byte 0x37 becomes 0x30. The checksum is made
        // right again, so that the channel is the only thing wrong.
        bytes[0] =
            static_cast<std::uint8_t>((band * 16 + (channel + 1) % qz4t::kChannelCount) & 0xFF);
        qz4tsim::SetChecksum(bytes);
    } else if (fault == Fault::BadChecksum) {
        // Flipping the lowest bit puts the sum off by exactly one.
        bytes[27] ^= 0x01;
    }
    QByteArray answer = qz4tsim::EncodeAnswer(bytes);
    switch (fault) {
    case Fault::LowerCaseHex:
        // Only the 56 hexadecimal digits change; the start and end characters stay.
        answer =
            answer.left(1) + answer.mid(1, 2 * qz4tsim::kWireBytes).toLower() + answer.right(1);
        break;
    case Fault::Answer57Chars:
        answer.chop(1);
        break;
    case Fault::Answer59Chars:
        answer.append(qz4tsim::kAnswerEnd);
        break;
    case Fault::HangUp:
        // Sends 29 of the 58 characters, then closes the port.
        send(answer.left(qz4tsim::kLocalFrameLength / 2), true);
        return;
    case Fault::LateAnswer:
        sendLater(answer, lateDelayMs_);
        return;
    default:
        break;
    }
    send(answer);
}

void ModemSimulator::acceptWrite(const IncomingFrame& frame) {
    ++writeFrames_;
    const int channel = frame.channel;
    if (channel >= 0) {
        lastFrames_[static_cast<std::size_t>(channel)] = frame.bytes;
    }
    const std::optional<WireBytes> bytes = qz4tsim::DecodeWriteFrame(frame.bytes);
    if (channel < 0 || !bytes || !qz4tsim::ChecksumMatches(*bytes)) {
        return; // garbled: neither stored nor acknowledged
    }
    const Fault fault = faultAt(channel);
    if (fault == Fault::Silence) {
        return;
    }
    // Comes before the table is touched, so the write is neither stored nor acknowledged.
    if (fault == Fault::HangUp) {
        hangUp();
        return;
    }
    // The high nibble of the first byte is the band: 0x32 is band 3, channel 2. A frame for
    // another band is not stored, but still gets an acknowledgement carrying this modem's band.
    if ((*bytes)[0] / 16 == band_) {
        table_.set(channel, qz4t::ChannelNumber, static_cast<std::uint8_t>(channel));
        for (int field = 2; field <= qz4t::kFieldCount; ++field) {
            table_.set(channel, field, (*bytes)[static_cast<std::size_t>(field - 1)]);
        }
        // The acknowledgement stays normal, so only reading the channel back reveals the change.
        // The cast wraps 255 to 0.
        if (fault == Fault::StoreChangedByte) {
            table_.set(channel, qz4t::ItsAdrField,
                       static_cast<std::uint8_t>(table_.at(channel, qz4t::ItsAdrField) + 1));
        }
    }
    // Band 3 acknowledges with 0x36; the fault below makes it 0x35.
    int ack = reportedBand(fault) * 16 + 6;
    if (fault == Fault::AckLowNibbleNot6) {
        ack = reportedBand(fault) * 16 + 5;
    } else if (fault == Fault::AckOtherBand) {
        ack = otherBand() * 16 + 6;
    }
    QByteArray answer(1, static_cast<char>(ack & 0xFF));
    if (fault == Fault::TwoCharAck) {
        answer.append(qz4tsim::kAnswerEnd);
    }
    if (fault == Fault::LateAnswer) {
        sendLater(answer, lateDelayMs_);
    } else {
        send(answer);
    }
}

// A message that does not fit in the queue is dropped whole, never cut. Once a hang-up is
// requested, later sends do not cancel it.
void ModemSimulator::send(const QByteArray& bytes, bool hangUpAfter) {
    if (!pty_.isOpen() || bytes.isEmpty() || out_.size() + bytes.size() > kMaxPendingOutput) {
        return;
    }
    out_.append(bytes);
    hangUpWhenSent_ = hangUpWhenSent_ || hangUpAfter;
    if (!paceTimer_.isActive()) {
        // Clock and count restart together, as pump() derives what is due from both. While the
        // timer runs, new bytes just join the queue.
        paceClock_.start();
        pacedSent_ = 0;
        pump();
    }
}

// The first distant modem that accepts the address gets the frame; its reply, if any, goes out
// after the delay it names.
void ModemSimulator::forwardRemote(const IncomingFrame& frame) {
    ++remoteFrames_;
    qz4tsim::DistantModem* modem = nullptr;
    for (const auto& candidate : distant_) {
        if (candidate->addressedBy(frame.remote)) {
            modem = candidate.get();
            break;
        }
    }
    if (!modem) {
        return; // nobody on the air with that address
    }
    const qz4tsim::DistantModem::Reply reply = modem->receive(frame.remote);
    if (!reply.bytes.isEmpty()) {
        sendLater(reply.bytes, reply.delayMs);
    }
}

// The simulator keeps ownership; the returned pointer stays valid as more modems are added.
// Returns null, with error_ set, when loading fails.
qz4tsim::DistantModem* ModemSimulator::addDistantModem(const qz4tsim::DistantModemConfig& config) {
    auto modem = std::make_unique<qz4tsim::DistantModem>(config);
    if (!modem->load(&error_)) {
        return nullptr;
    }
    distant_.push_back(std::move(modem));
    return distant_.back().get();
}

qz4tsim::DistantModem* ModemSimulator::distantModem(int address, int systemCode) const {
    for (const auto& modem : distant_) {
        if (modem->address() == address && modem->systemCode() == systemCode) {
            return modem.get();
        }
    }
    return nullptr;
}

// The answer is discarded if the port was stopped or restarted meanwhile. It is queued only when
// the delay ends, so answers sent in between go first.
void ModemSimulator::sendLater(const QByteArray& bytes, int delayMs) {
    const quint64 generation = generation_;
    QTimer::singleShot(delayMs, this, [this, generation, bytes] {
        if (generation == generation_) {
            send(bytes);
        }
    });
}

void ModemSimulator::pump() {
    if (!pty_.isOpen()) {
        paceTimer_.stop();
        return;
    }
    qint64 count = out_.size();
    if (pacing_) {
        // Counted from the clock, not from ticks, so a late tick catches up. After 3.5 byte times
        // with 2 bytes sent, 3 + 1 - 2 = 2 are due; at time zero the first byte goes at once.
        const qint64 due = paceClock_.nsecsElapsed() / kNsPerByte + 1 - pacedSent_;
        count = std::min(count, due);
    }
    if (count > 0) {
        const ssize_t written =
            ::write(pty_.masterFd(), out_.constData(), static_cast<size_t>(count));
        // Only what was really written leaves the queue; the rest, or all of it after a failed
        // write, is tried again on the next tick.
        if (written > 0) {
            out_.remove(0, static_cast<int>(written));
            pacedSent_ += written;
        }
    }
    if (out_.isEmpty()) {
        paceTimer_.stop();
        if (hangUpWhenSent_) {
            // A hang-up discards what the other side has not read yet; give it the time a UART
            // would have had to take the last characters in.
            hangUpWhenSent_ = false;
            const quint64 generation = generation_;
            QTimer::singleShot(kHangUpDelayMs, this, [this, generation] {
                if (generation == generation_) {
                    hangUp();
                }
            });
        }
    } else if (!paceTimer_.isActive()) {
        paceTimer_.start();
    }
}

// Stops before emitting, so a slot may call start() without its new port being closed here.
void ModemSimulator::hangUp() {
    stop();
    emit hungUp();
}

QString ModemSimulator::faultName(Fault fault) {
    for (const FaultNameRow& row : kFaultNames) {
        if (row.fault == fault) {
            return QString::fromLatin1(row.name);
        }
    }
    return QString();
}

// Ignores case, so "Band-9" finds band-9; an unknown name gives nullopt.
std::optional<ModemSimulator::Fault> ModemSimulator::faultFromName(const QString& name) {
    for (const FaultNameRow& row : kFaultNames) {
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0) {
            return row.fault;
        }
    }
    return std::nullopt;
}

QStringList ModemSimulator::faultNames() {
    QStringList names;
    for (const FaultNameRow& row : kFaultNames) {
        names.append(QString::fromLatin1(row.name));
    }
    return names;
}
