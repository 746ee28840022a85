/*
 * Runs one serial line over QSerialPort and turns its failures into thrown SerialFailure objects.
 * Opening resolves the port number to a device path, parses the settings text and applies it;
 * reading and writing then work on that open line. Errors that Qt signals in between cannot be
 * thrown from the event loop, so they are parked in `pending_`, which makes the port count as
 * closed at once. The next read or write throws the parked failure, while open() and close()
 * discard it.
 */
#include "link/port/QtSerialPort.h"

#include "link/port/PortMap.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QScopeGuard>
#include <QStringList>

#include <poll.h>
#include <unistd.h>

// Splitting keeps empty parts, so "9600,n,8," still has four parts and fails only at the stop
// bits, while "9600,n,8" fails the count. " 9600, E ,7,2" gives 9600 baud, even parity, 7 data
// bits and 2 stop bits.
std::optional<LineSettings> ParseLineSettings(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    LineSettings line;
    bool ok = false;
    line.baudRate = parts[0].trimmed().toInt(&ok);
    if (!ok || line.baudRate <= 0) {
        return std::nullopt;
    }
    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n")) {
        line.parity = QSerialPort::NoParity;
    } else if (parity == QLatin1String("e")) {
        line.parity = QSerialPort::EvenParity;
    } else if (parity == QLatin1String("o")) {
        line.parity = QSerialPort::OddParity;
    } else if (parity == QLatin1String("m")) {
        line.parity = QSerialPort::MarkParity;
    } else if (parity == QLatin1String("s")) {
        line.parity = QSerialPort::SpaceParity;
    } else {
        return std::nullopt;
    }
    const QString data = parts[2].trimmed();
    if (data == QLatin1String("5")) {
        line.dataBits = QSerialPort::Data5;
    } else if (data == QLatin1String("6")) {
        line.dataBits = QSerialPort::Data6;
    } else if (data == QLatin1String("7")) {
        line.dataBits = QSerialPort::Data7;
    } else if (data == QLatin1String("8")) {
        line.dataBits = QSerialPort::Data8;
    } else {
        return std::nullopt;
    }
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1")) {
        line.stopBits = QSerialPort::OneStop;
    } else if (stop == QLatin1String("1.5")) {
        line.stopBits = QSerialPort::OneAndHalfStop;
    } else if (stop == QLatin1String("2")) {
        line.stopBits = QSerialPort::TwoStop;
    } else {
        return std::nullopt;
    }
    return line;
}

QtSerialPort::QtSerialPort() {
    port_.setReadBufferSize(kReadBufferSize);
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                     [this](QSerialPort::SerialPortError error) { onError(error); });
    // waitForReadyRead() inside readAll() emits this signal too; `reading_` keeps the handler from
    // being called back in the middle of a read.
    QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] {
        if (arrival_ && !reading_) {
            arrival_();
        }
    });
}

QtSerialPort::~QtSerialPort() {
    // Closing the port as it is destroyed may still report an error: by then the members the
    // handler uses are gone, so nothing may listen any more.
    QObject::disconnect(&port_, nullptr, nullptr, nullptr);
}

// A failed line may stay physically open until the queued close runs, so a parked failure already
// counts as closed here.
bool QtSerialPort::isOpen() const {
    return port_.isOpen() && !pending_;
}

void QtSerialPort::open() {
    if (port_.isOpen() && !pending_) {
        return;
    }
    pending_.reset();
    closePort();
    // Cleared before the number is checked, so a failure message for a bad number does not name
    // the device of an earlier open().
    path_.clear();
    if (!PortMap::isValidNumber(number_)) {
        fail(SerialCondition::InvalidPortNumber, QString());
    }
    path_ = PortMap::devicePath(number_);
    if (path_.isEmpty()) {
        fail(SerialCondition::NoDevicePath, QString());
    }
    const std::optional<LineSettings> line = ParseLineSettings(settings_);
    if (!line) {
        fail(SerialCondition::BadSettings, QLatin1Char('"') + settings_ + QLatin1Char('"'));
    }
    port_.setPortName(path_);
    if (!port_.open(QIODevice::ReadWrite)) {
        SerialErrorContext context;
        const QFileInfo device(path_);
        // Tells a device node the user may not access from one that is held by another program; Qt
        // reports a permission error for both.
        context.accessDenied = device.exists() && !(device.isReadable() && device.isWritable());
        fail(ClassifySerialError(port_.error(), SerialPhase::Opening, context),
             port_.errorString());
    }
    // The chain stops at the first refused setting, so the error text read below belongs to that
    // one.
    const bool applied = port_.setBaudRate(line->baudRate) && port_.setParity(line->parity) &&
                         port_.setDataBits(line->dataBits) && port_.setStopBits(line->stopBits) &&
                         port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!applied) {
        const QString systemText = port_.errorString();
        // The refusal may also have reached onError() while the port was open; dropping that copy
        // keeps it from being thrown a second time.
        pending_.reset();
        closePort();
        fail(SerialCondition::BadSettings, systemText);
    }
}

void QtSerialPort::close() {
    pending_.reset();
    closePort();
}

// `closing_` makes onError() ignore whatever the port signals during the close itself.
void QtSerialPort::closePort() {
    if (port_.isOpen()) {
        closing_ = true;
        port_.close();
        closing_ = false;
    }
}

QByteArray QtSerialPort::readAll() {
    throwPending();
    if (!port_.isOpen()) {
        fail(SerialCondition::NotOpen, QString());
    }
    // Take in what the system holds already, not only what the event loop has fetched.
    const bool wasReading = reading_;
    reading_ = true;
    const auto restore = qScopeGuard([this, wasReading] { reading_ = wasReading; });
    // A zero wait only polls. The loop ends when nothing more is there, when the buffer is full or
    // after 64 rounds, so a line that never pauses cannot hold the caller.
    for (int i = 0; i < 64 && port_.bytesAvailable() < kReadBufferSize; ++i) {
        if (!port_.waitForReadyRead(0)) {
            break;
        }
    }
    // A failure met while polling wins over the bytes gathered so far: they are not returned.
    throwPending();
    return port_.readAll();
}

void QtSerialPort::write(const QByteArray& bytes) {
    throwPending();
    if (!port_.isOpen()) {
        fail(SerialCondition::NotOpen, QString());
    }
    if (bytes.isEmpty()) {
        return;
    }
    if (port_.write(bytes) != bytes.size()) {
        SerialErrorContext context;
        // Must be asked before closePort(), since the check needs the open handle.
        context.hungUp = lineHungUp();
        const SerialCondition condition =
            ClassifySerialError(port_.error(), SerialPhase::Exchange, context);
        const QString systemText =
            context.hungUp ? QStringLiteral("the line has hung up") : port_.errorString();
        pending_.reset();
        closePort();
        fail(condition, systemText);
    }
    port_.flush(); // starts the transmission now; returns without waiting for its end
    throwPending();
}

// Only the first failure is kept; later signals are ignored until it has been thrown or discarded.
void QtSerialPort::onError(QSerialPort::SerialPortError error) {
    // Failures while opening are reported by open() itself; a time-out is only the end of a
    // poll that found nothing.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError ||
        error == QSerialPort::NotOpenError || pending_ || closing_ || !port_.isOpen()) {
        return;
    }
    SerialErrorContext context;
    context.hungUp = lineHungUp();
    // After a hang-up the system's error text is left over from some earlier call.
    pending_ =
        Pending{ClassifySerialError(error, SerialPhase::Exchange, context),
                context.hungUp ? QStringLiteral("the line has hung up") : port_.errorString()};
    // A failed line keeps signalling; close it as soon as control is back in the event loop
    // (not from inside the port's own notification).
    QMetaObject::invokeMethod(
        &port_,
        [this] {
            // By the time this runs, the failure may have been thrown and the port opened anew; an
            // empty `pending_` then leaves the new line open.
            if (pending_) {
                closePort();
            }
        },
        Qt::QueuedConnection);
}

// A vanished device node is enough. Otherwise poll() is asked with no wait; it reports POLLHUP and
// POLLNVAL even though only POLLIN is requested.
bool QtSerialPort::lineHungUp() const {
    if (!path_.isEmpty() && !QFileInfo::exists(path_)) {
        return true;
    }
    const int fd = port_.handle();
    if (fd < 0) {
        return false;
    }
    pollfd line{fd, POLLIN, 0};
    return ::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLNVAL)) != 0;
}

// With both parts known this gives, for example, "COM 1 (/dev/ttyUSB0), the line has hung up".
QString QtSerialPort::describe(const QString& systemText) const {
    QString text = QStringLiteral("COM %1").arg(number_);
    if (!path_.isEmpty()) {
        text += QStringLiteral(" (") + path_ + QLatin1Char(')');
    }
    if (!systemText.isEmpty()) {
        text += QStringLiteral(", ") + systemText;
    }
    return text;
}

void QtSerialPort::throwPending() {
    if (!pending_) {
        return;
    }
    // Copied first because the reset destroys the original. The failure is thrown once; a further
    // read or write without open() reports NotOpen instead.
    const Pending failure = *pending_;
    pending_.reset();
    closePort();
    fail(failure.condition, failure.detail);
}

// Never returns, and callers rely on it: open() dereferences the parsed settings right after the
// check that ends here.
void QtSerialPort::fail(SerialCondition condition, const QString& systemText) {
    throw MakeSerialFailure(condition, describe(systemText));
}
