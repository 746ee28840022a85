/*
 * Wraps another serial port and writes a line to a stream for each open, close, write and read
 * that brings bytes, while the wrapped port does the work. A SerialFailure from open, read or
 * write is written as a note and thrown on, so the caller meets the same failure as without the
 * trace.
 */
#include "cli/CliTrace.h"

#include <cstdio>

StreamTracePort::StreamTracePort(std::unique_ptr<SerialPort> inner, std::ostream& stream)
    : inner_(std::move(inner)), stream_(stream) {
    clock_.start();
}

// The head has a fixed width, so the bytes line up: 12,345,000 ns are divided by 1e6 and shown as
// 12.345 in ten columns.
void StreamTracePort::line(const char* direction, const QByteArray& bytes, const QString& note) {
    char head[64];
    std::snprintf(head, sizeof head, "qz4t-cli trace %10.3f %-3s %4lld ",
                  static_cast<double>(clock_.nsecsElapsed()) / 1e6, direction,
                  static_cast<long long>(bytes.size()));
    stream_ << head;
    if (!note.isEmpty()) {
        stream_ << note.toStdString();
    }
    stream_ << bytes.toHex(' ').toUpper().toStdString() << "\n";
    stream_.flush();
}

void StreamTracePort::open() {
    try {
        inner_->open();
        line("--", {}, QStringLiteral("open COM %1").arg(inner_->portNumber()));
    } catch (const SerialFailure& failure) {
        line("--", {},
             QStringLiteral("open COM %1 failed: %2 (%3)")
                 .arg(inner_->portNumber())
                 .arg(failure.description())
                 .arg(failure.number()));
        throw;
    }
}

void StreamTracePort::close() {
    inner_->close();
    line("--", {}, QStringLiteral("close"));
}

QByteArray StreamTracePort::readAll() {
    try {
        const QByteArray bytes = inner_->readAll();
        // An empty read leaves no line, or polling an idle port would flood the trace.
        if (!bytes.isEmpty()) {
            line("IN", bytes);
        }
        return bytes;
    } catch (const SerialFailure& failure) {
        line("--", {},
             QStringLiteral("read failed: %1 (%2)")
                 .arg(failure.description())
                 .arg(failure.number()));
        throw;
    }
}

void StreamTracePort::write(const QByteArray& bytes) {
    try {
        inner_->write(bytes);
        line("OUT", bytes);
    } catch (const SerialFailure& failure) {
        // The note ends in a blank because line() puts nothing between it and the bytes.
        line("--", bytes,
             QStringLiteral("write failed: %1 (%2) ")
                 .arg(failure.description())
                 .arg(failure.number()));
        throw;
    }
}
