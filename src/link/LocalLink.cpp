/*
 * Runs a local read or write as a chain of timed steps: a frame goes out, the one-shot answer
 * timer starts, and tick() takes whatever has arrived and has it judged. A good answer advances
 * linkChannel_ and sends the next frame, until the channel count is reached and the exchange
 * finishes. When a command had to open the port itself, a settling pause comes before the first
 * frame, with pending_ remembering which command waits. exchange_ keeps a second command out until
 * the link is released, and linkOperation_ tells the timer whether a read or a write answer is
 * due.
 */
#include "link/LocalLink.h"

#include "link/SerialErrors.h"
#include "link/SerialPort.h"
#include "model/ChannelTable.h"

#include <QTimer>

#include <exception>
#include <string_view>

using namespace qz4t;

namespace {

QString Text(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int kStep1 = 0;
constexpr int kStep3 = 2;

} // namespace

// Rethrows the exception being handled so that the catch clauses can sort it by type. It must run
// inside a catch block: a bare throw with no current exception ends the program.
int CurrentFailureNumber() {
    try {
        throw;
    } catch (const SerialFailure& failure) {
        return failure.number();
    } catch (...) {
        return kInternalFailure;
    }
}

LocalLink::LocalLink(LinkHost& host, std::unique_ptr<SerialPort> port, QObject* parent)
    : QObject(parent), host_(host), port_(std::move(port)), timer1_(new QTimer(this)),
      settleTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("LocalLink"));
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setSingleShot(true);
    // The answer window is judged at its end: it must never close early.
    timer1_->setTimerType(Qt::PreciseTimer);
    connect(timer1_, &QTimer::timeout, this, &LocalLink::tick);
    settleTimer_->setObjectName(QStringLiteral("SettleTimer"));
    settleTimer_->setSingleShot(true);
    settleTimer_->setInterval(kSettleMs);
    connect(settleTimer_, &QTimer::timeout, this, &LocalLink::afterSettle);
}

LocalLink::~LocalLink() = default;

// To be called from a catch block, since the number comes from the current exception. The advice
// is shown only for failures that have one; an empty text leaves the host's advice untouched.
void LocalLink::reportFailure(LinkStep step) {
    const int number = CurrentFailureNumber();
    host_.setMessage(Text(PortFailureMessage(step, number)));
    const QString advice = PortFailureAdvice(number, comPort_);
    if (!advice.isEmpty()) {
        host_.showPortAdvice(advice);
    }
}

// The failure is reported first, while its exception is still current. Clearing exchange_ then
// lets the user try the command again.
void LocalLink::abandonStart(LinkStep step) {
    reportFailure(step);
    timer1_->stop();
    exchange_ = Exchange::None;
    host_.EnableLinkButtons();
    if (step == LinkStep::WriteCommand) {
        host_.focusWriteData();
    }
}

// Returns true only when this call opened the port, which tells the commands to insert the
// settling pause. An already open port gives false and the first frame goes out at once. A failing
// open() throws through to the caller.
bool LocalLink::openIfClosed() {
    if (port_->isOpen()) {
        return false;
    }
    port_->setPortNumber(comPort_);
    port_->setSettings(QString::fromLatin1(kLineSettings));
    port_->open();
    return true;
}

void LocalLink::OpenLinkPort() {
    openIfClosed();
}

void LocalLink::closePort() {
    try {
        if (port_->isOpen()) {
            port_->close();
        }
    } catch (...) {
        // A port that cannot even be closed is left as it is; the next open reports it.
    }
}

// The timers stop before the port closes, so no answer window ends on a closed port. With pending_
// and exchange_ cleared, afterSettle() would start nothing even if it were still called.
void LocalLink::shutdown() {
    settleTimer_->stop();
    timer1_->stop();
    pending_ = Pending::None;
    exchange_ = Exchange::None;
    closePort();
}

void LocalLink::sendFrame(const std::string& frame, int intervalMs) {
    // Without this, bytes left from an earlier exchange would be judged as part of the answer to
    // this frame. The window opens only after write() returns, and a write that throws leaves the
    // timer unstarted.
    port_->readAll(); // stale input is discarded
    port_->write(Bytes(frame));
    timer1_->start(intervalMs);
}

// ---- Read ------------------------------------------------------------------------------

void LocalLink::readCommand() {
    // In remote mode the local port is never touched here. The command is passed on only when the
    // buttons are enabled, a remote branch is set and no local exchange runs; otherwise it is
    // dropped silently.
    if (host_.isRemoteMode()) {
        if (host_.linkIdle() && remote_ != nullptr && !exchangeRunning()) {
            remote_->readCommand();
        }
        return;
    }
    if (exchangeRunning()) {
        return;
    }
    try {
        host_.setMessage(Text(LinkText::ReadingInProgress));
        host_.DisableLinkButtons();
        // Set before the port is opened, so a command that comes in during the settling pause is
        // turned away. abandonStart() takes it back if opening fails.
        exchange_ = Exchange::Local;
        if (openIfClosed()) {
            pending_ = Pending::Read;
            settleTimer_->start();
            return;
        }
    } catch (...) {
        abandonStart(LinkStep::ReadCommand);
        return;
    }
    startRead();
}

void LocalLink::startRead() {
    try {
        // The value 1 marks a read; tick() treats any other value as a write.
        linkOperation_ = 1;
        linkChannel_ = 0;
        sendFrame(ReadRequest(0), kReadAnswerMs);
        host_.showProgressFrames(true);
    } catch (...) {
        abandonStart(LinkStep::ReadCommand);
    }
}

// Each accepted channel goes into the table at once. A refusal on channel 3 therefore leaves
// channels 0 to 2 already stored, while the form and currentBand stay as they were, because those
// are updated only after the last channel.
void LocalLink::readAnswer(const QByteArray& answer) {
    const ReadAnswer judged = JudgeReadAnswer(View(answer), linkChannel_);
    if (judged.failure != LinkFailure::None) {
        host_.setMessage(Text(FailureMessage(judged)));
        host_.beep();
        endExchange(false);
        return;
    }
    ModelState& model = host_.model();
    StoreReadAnswer(model.table, linkChannel_, judged);
    model.modemBand = judged.band;
    host_.showProgressFrames(true);
    ++linkChannel_;
    ReadNextChannel();
}

// Sends the request for linkChannel_, or completes the read once the last channel is stored: with
// eight channels, accepting channel 7 raises the counter to 8 and skips the send. An exception in
// either branch is reported and then falls through to finishRead(), so the link is released either
// way.
void LocalLink::ReadNextChannel() {
    try {
        if (linkChannel_ < kChannelCount) {
            host_.setMessage(Text(LinkText::ReadingInProgress));
            host_.setProgress(linkChannel_);
            linkOperation_ = 1;
            sendFrame(ReadRequest(linkChannel_), kReadAnswerMs);
            return;
        }
        ModelState& model = host_.model();
        // The comparison has to come before the assignment below, which makes both bands equal.
        if (model.currentBand != model.modemBand) {
            host_.disablePaste();
        }
        model.currentBand = model.modemBand;
        host_.CheckBandMenu();
        host_.DisableModelMenu();
        host_.TableToForm();
        host_.setMessage(Text(LinkText::AllRead));
        if (host_.linkTestPageShown(kStep1)) {
            // exchange_ is still set here, so a directly connected handler that called
            // WriteTableToModem() would be turned away.
            emit readCompletedOnLinkTestStep1();
        }
    } catch (...) {
        reportFailure(LinkStep::ReadNextChannel);
    }
    finishRead();
}

void LocalLink::finishRead() {
    timer1_->stop();
    exchange_ = Exchange::None;
    host_.resetProgress();
    host_.showProgressFrames(false);
    host_.EnableLinkButtons();
    // On the link test's first page the focus stays where it is.
    if (!host_.linkTestPageShown(kStep1)) {
        host_.focusReadData();
    }
}

// ---- Write -----------------------------------------------------------------------------

void LocalLink::writeCommand() {
    if (host_.isRemoteMode()) {
        if (host_.linkIdle() && remote_ != nullptr && !exchangeRunning()) {
            remote_->writeCommand();
        }
        return;
    }
    if (exchangeRunning()) {
        return;
    }
    try {
        // The table is brought up to date before anything is sent, because startWrite() builds its
        // frames from the table alone. A failure here already counts as a failed Write command.
        host_.FormToTable();
        host_.EncodePowerSave();
        host_.setMessage(Text(LinkText::WritingInProgress));
        // The buttons go off before the settling pause, which lets the window run.
        host_.DisableLinkButtons();
        exchange_ = Exchange::Local;
        if (openIfClosed()) {
            pending_ = Pending::Write;
            settleTimer_->start();
            return;
        }
    } catch (...) {
        abandonStart(LinkStep::WriteCommand);
        return;
    }
    startWrite();
}

void LocalLink::startWrite() {
    try {
        ModelState& model = host_.model();
        linkChannel_ = 0;
        // The frame is built before the port is touched, so a table that cannot be encoded sends
        // nothing.
        const std::string frame = WriteFrame(model.table, 0, model.currentBand);
        linkOperation_ = 0;
        sendFrame(frame, kWriteAckMs);
        host_.showProgressFrames(true);
    } catch (...) {
        abandonStart(LinkStep::WriteCommand);
    }
}

void LocalLink::WriteTableToModem() {
    if (exchangeRunning()) {
        return;
    }
    try {
        ModelState& model = host_.model();
        if (host_.linkTestPageShown(kStep1)) {
            // Channel 0's values are kept for the link test before the table is changed. The mask
            // keeps the low six bits: 0xC5 gives 0x05.
            linkTestSysCode_ = model.table.at(0, SysCodeField) & 0x3F;
            linkTestPwSavOff_ = model.table.at(0, PwSavOffField);
            // These values go into the model's own table, not into a copy, so the former contents
            // of the four fields are lost here for every channel.
            for (int c = 0; c < kChannelCount; ++c) {
                model.table.set(c, DteFormat, 6);
                model.table.set(c, ChannelOptions, 0x50);
                model.table.set(c, TimeDtxField, 255);
                model.table.set(c, RepeatField, 0);
            }
        }
        host_.EncodePowerSave();
        host_.setMessage(Text(LinkText::WritingInProgress));
        linkChannel_ = 0;
        const std::string frame = WriteFrame(model.table, 0, model.currentBand);
        linkOperation_ = 0;
        // While this write runs nothing else may use the port: the buttons go off like
        // for any exchange, and the write's finish turns them on again.
        host_.DisableLinkButtons();
        exchange_ = Exchange::Local;
        sendFrame(frame, kWriteAckMs);
    } catch (...) {
        abandonStart(LinkStep::WriteTableToModem);
    }
}

// The band is checked on every acknowledgement, not just the first. A match moves on to the next
// channel; a mismatch makes the modem's band the current one, loads the defaults and ends the
// write without sending the remaining channels.
void LocalLink::writeAnswer(const QByteArray& answer) {
    const WriteAck ack = JudgeWriteAck(View(answer));
    if (ack.failure != LinkFailure::None) {
        host_.setMessage(Text(FailureMessage(ack)));
        host_.beep();
        endExchange(true);
        return;
    }
    ModelState& model = host_.model();
    model.modemBand = ack.band;
    if (model.modemBand == model.currentBand) {
        host_.showProgressFrames(true);
        ++linkChannel_;
        WriteNextChannel();
        return;
    }
    model.currentBand = model.modemBand;
    host_.CheckBandMenu();
    host_.DisableModelMenu();
    host_.LoadDefaults();
    host_.disablePaste();
    host_.beep();
    const QString text = Text(LinkText::BandsDoNotMatch);
    host_.setMessage(text);
    // The call waits for the user, and exchange_ is still set meanwhile, so Read and Write
    // commands are ignored until the box is closed and endExchange() runs.
    host_.bandMismatchBox(text, Text(LinkText::BandMismatchTitle));
    endExchange(true);
}

// The counterpart of ReadNextChannel(): it sends the frame of linkChannel_ or, past the last
// channel, announces the result. The link test signals go out before finishWrite(), with the
// exchange still marked as running.
void LocalLink::WriteNextChannel() {
    try {
        if (linkChannel_ < kChannelCount) {
            host_.setMessage(Text(LinkText::WritingInProgress));
            host_.setProgress(linkChannel_);
            ModelState& model = host_.model();
            const std::string frame = WriteFrame(model.table, linkChannel_, model.currentBand);
            linkOperation_ = 0;
            sendFrame(frame, kWriteAckMs);
            return;
        }
        host_.setMessage(Text(LinkText::AllWritten));
        if (host_.linkTestPageShown(kStep1)) {
            emit linkTestConfigured();
        } else if (host_.linkTestPageShown(kStep3)) {
            emit linkTestRestored();
        }
    } catch (...) {
        reportFailure(LinkStep::WriteNextChannel);
    }
    finishWrite();
}

void LocalLink::finishWrite() {
    host_.DisableModelMenu();
    timer1_->stop();
    exchange_ = Exchange::None;
    host_.resetProgress();
    host_.showProgressFrames(false);
    host_.EnableLinkButtons();
    host_.focusWriteData();
}

// ---- Answer timer ----------------------------------------------------------------------

void LocalLink::afterSettle() {
    const Pending pending = pending_;
    // Cleared before the start, because tick() ignores the answer timer for as long as a command
    // is pending. If the exchange ended during the pause, nothing is sent.
    pending_ = Pending::None;
    if (exchange_ != Exchange::Local) {
        return;
    }
    if (pending == Pending::Read) {
        startRead();
    } else if (pending == Pending::Write) {
        startWrite();
    }
}

void LocalLink::endExchange(bool write) {
    timer1_->stop();
    exchange_ = Exchange::None;
    host_.showProgressFrames(false);
    host_.EnableLinkButtons();
    if (write) {
        host_.focusWriteData();
    } else {
        host_.focusReadData();
    }
}

void LocalLink::tick() {
    timer1_->stop();
    if (exchange_ != Exchange::Local || pending_ != Pending::None) {
        // Not a tick of a local exchange: it belongs to the remote exchanges, if any.
        if (exchange_ == Exchange::None && remote_ != nullptr) {
            remote_->timerTick();
        }
        return;
    }
    // Noted before the answer is handled, so that the catch block below ends the same kind of
    // exchange and puts the focus on the matching button.
    const bool write = linkOperation_ != 1;
    try {
        // The answer is read once, at the end of the window. Whatever has come by then is judged,
        // even if it is incomplete or empty.
        const QByteArray answer = port_->readAll();
        if (write) {
            writeAnswer(answer);
        } else {
            readAnswer(answer);
        }
    } catch (...) {
        reportFailure(LinkStep::AnswerTimer);
        endExchange(write);
    }
}
