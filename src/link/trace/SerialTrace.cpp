/*
 * Writes timed entries for serial traffic and events to trace files or to a stream, and wraps a
 * serial port so that its operations produce them. The wrapper calls record() and note(), which
 * both end in writeEntry(); that gets an output from ensureOpen(), formats the lines and applies
 * the size limit. Files are opened at the first entry and replaced by a new one at half the limit,
 * while a stream gets one closing line. Once stopped_ is set nothing resets it, and later entries
 * are dropped without an error.
 */
#include "link/trace/SerialTrace.h"

#include "link/files/FileStore.h"
#include "link/port/PortMap.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include <atomic>

namespace {

const char* const kFilePrefix = "serial-";
const char* const kFileSuffix = ".log";

QString nextFileName() {
    // Counts the files of this process, so two made in the same millisecond still differ in name;
    // padded with zeros (7 gives 007) to keep them in order.
    static std::atomic<int> sequence{0};
    const int n = ++sequence;
    return QLatin1String(kFilePrefix) +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
           QStringLiteral("-%1-%2")
               .arg(QCoreApplication::applicationPid())
               .arg(n, 3, 10, QLatin1Char('0')) +
           QLatin1String(kFileSuffix);
}

QString hexOf(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size() * 3);
    for (int i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            text += QLatin1Char(' ');
        }
        text += QStringLiteral("%1")
                    .arg(static_cast<unsigned char>(bytes[i]), 2, 16, QLatin1Char('0'))
                    .toUpper();
    }
    return text;
}

QString printableOf(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        // Only 20 to 7E are shown as themselves, so control bytes cannot break the line and each
        // byte takes one column.
        text += (code >= 0x20 && code < 0x7F) ? QLatin1Char(byte) : QLatin1Char('.');
    }
    return text;
}

} // namespace

// Values that are too small are raised, to 1 file and 4096 bytes. The clock starts here, so entry
// times count from construction and not from the first entry.
SerialTrace::SerialTrace(const QString& directory, int keepFiles, qint64 maxBytes)
    : directory_(directory.isEmpty() ? defaultDirectory() : directory),
      keep_(keepFiles < 1 ? 1 : keepFiles), maxBytes_(maxBytes < 4096 ? 4096 : maxBytes) {
    clock_.start();
}

SerialTrace::SerialTrace(std::ostream& stream, qint64 maxBytes)
    : keep_(1), maxBytes_(maxBytes < 4096 ? 4096 : maxBytes), stream_(&stream) {
    clock_.start();
}

SerialTrace::~SerialTrace() {
    file_.close();
}

QString SerialTrace::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/traces");
}

// Sorting by name is sorting by age, because the names begin with the date and time from the
// largest unit down.
QStringList SerialTrace::traceFiles(const QString& directory) {
    QDir dir(directory);
    const QStringList names =
        dir.entryList({QLatin1String(kFilePrefix) + QLatin1Char('*') + QLatin1String(kFileSuffix)},
                      QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString& name : names) {
        paths.append(dir.filePath(name));
    }
    return paths;
}

QString SerialTrace::filePath() const {
    return file_.isOpen() ? file_.fileName() : QString();
}

void SerialTrace::record(Direction direction, const QByteArray& bytes) {
    writeEntry(direction == Direction::Out ? "OUT" : "IN", bytes, QString());
}

void SerialTrace::note(const QString& text) {
    // An empty text gives an entry that reads "(nothing)", like an empty read.
    writeEntry("--", QByteArray(), text);
}

QByteArray SerialTrace::header() const {
    QString header = QStringLiteral("# qz4t serial trace, started ") +
                     QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    if (!folderNotice_.isEmpty()) {
        header += QStringLiteral("\n# ") + folderNotice_;
    }
    // Set only for the second and later files of a run, so the first header and a stream's header
    // lack this part.
    if (!previousPart_.isEmpty()) {
        header += QStringLiteral(", continued from ") + QFileInfo(previousPart_).fileName() +
                  QStringLiteral(" (the run's earlier entries are removed)");
    }
    header += QStringLiteral("\n# ms since start, ms since previous entry, direction (OUT sent, IN "
                             "read, -- event), byte count, bytes in hex, bytes as text\n");
    return header.toUtf8();
}

bool SerialTrace::writeToStream(const QByteArray& data) {
    QByteArray out;
    // The first entry brings the header with it, so a stream that gets no entries stays empty.
    if (streamBytes_ == 0) {
        out = header();
    }
    // An entry that would pass the limit is left out whole and the closing line takes its place.
    if (streamBytes_ + out.size() + data.size() > maxBytes_) {
        out += QStringLiteral("# the trace ends here: it has taken its limit of %1 bytes\n")
                   .arg(maxBytes_)
                   .toUtf8();
        stopped_ = true;
    } else {
        out += data;
    }
    streamBytes_ += out.size();
    stream_->write(out.constData(), out.size());
    stream_->flush();
    // False also when the stream itself has failed; writeEntry() turns either case into stopped_.
    return !stopped_ && stream_->good();
}

bool SerialTrace::ensureOpen() {
    if (stopped_) {
        return false;
    }
    if (stream_ != nullptr) {
        return true;
    }
    if (file_.isOpen()) {
        return true;
    }
    if (!folderChosen_) {
        // A link in place of the folder is not followed: the trace goes to a folder of its own.
        folderChosen_ = true;
        QString refusal;
        const QString own = FileStore::ownFolder(directory_, &refusal);
        if (own.isEmpty()) {
            stopped_ = true;
            return false;
        }
        if (!refusal.isEmpty()) {
            folderNotice_ = refusal + QStringLiteral(": the trace is written to ") +
                            QDir::toNativeSeparators(own);
        }
        // From here on directory(), the next files and the removal of old ones use the folder
        // really in use.
        directory_ = own;
    }
    if (!file_.createNew(QDir(directory_).filePath(nextFileName()))) {
        stopped_ = true;
        return false;
    }
    const QByteArray bytes = header();
    folderNotice_.clear(); // said once
    if (!file_.write(bytes)) {
        stopped_ = true;
        return false;
    }
    // The header counts towards the size, and a continued file starts its count afresh here.
    fileBytes_ = bytes.size();
    // Done after the new file exists, so that it is counted among the files to keep.
    removeOldFiles();
    return true;
}

// Only closes the current file; the next ensureOpen() makes the new one. The file before it has to
// be removed before previousPart_ is overwritten, or its name would be lost. When a third file is
// due, the first is removed and the second becomes the previous part.
void SerialTrace::continueInNewFile() {
    if (!previousPart_.isEmpty()) {
        FileStore::remove(previousPart_);
    }
    previousPart_ = file_.fileName();
    file_.close();
}

void SerialTrace::removeOldFiles() {
    QStringList files = traceFiles(directory_);
    const QString current = QFileInfo(file_.fileName()).absoluteFilePath();
    while (files.size() > keep_) {
        const QString oldest = files.takeFirst();
        // The list shrinks even when a file is skipped, so the loop ends. With 12 files and 10 to
        // keep, the two oldest go, but the file being written is spared even if a clock set back
        // sorts it among them.
        if (QFileInfo(oldest).absoluteFilePath() != current) {
            FileStore::remove(oldest);
        }
    }
}

void SerialTrace::writeEntry(const char* direction, const QByteArray& bytes, const QString& text) {
    try {
        if (!ensureOpen()) {
            return;
        }
        const qint64 now = clock_.nsecsElapsed();
        // Nanoseconds become milliseconds with three decimals. The first entry's difference equals
        // its time since the start, as previousNs_ begins at 0.
        const QString prefix = QString::asprintf("%14.3f %+14.3f  %-3s ", now / 1e6,
                                                 (now - previousNs_) / 1e6, direction);
        previousNs_ = now;
        QString entry;
        if (!text.isEmpty() || bytes.isEmpty()) {
            // The 0 is padded to five places with two spaces after it, in line with the byte
            // counts of other entries.
            entry = prefix + (text.isEmpty() ? QStringLiteral("     0  (nothing)") : text);
            entry += QLatin1Char('\n');
        } else {
            // 32 bytes take 32 pairs and 31 spaces, 95 characters. Short last lines are padded to
            // this so the text column lines up: 70 bytes give lines of 32, 32 and 6.
            const int width = kBytesPerLine * 3 - 1;
            for (int start = 0; start < bytes.size(); start += kBytesPerLine) {
                const QByteArray chunk = bytes.mid(start, kBytesPerLine);
                if (start == 0) {
                    entry += prefix + QStringLiteral("%1  ").arg(bytes.size(), 5);
                } else {
                    // 7 is the width of the count field, five digits and two spaces, so continued
                    // bytes stand under the first line's.
                    entry += QString(prefix.size() + 7, QLatin1Char(' '));
                }
                entry += hexOf(chunk).leftJustified(width) + QStringLiteral("  |") +
                         printableOf(chunk) + QStringLiteral("|\n");
            }
        }
        const QByteArray data = entry.toUtf8();
        if (stream_ != nullptr) {
            stopped_ = !writeToStream(data);
            return;
        }
        // Half the limit per file, because the run keeps two: with 8 MiB, a file changes before it
        // would pass 4 MiB. The test comes before writing, so an entry is not split between files.
        if (fileBytes_ + data.size() > maxBytes_ / 2) {
            continueInNewFile();
            if (!ensureOpen()) {
                return;
            }
        }
        fileBytes_ += data.size();
        if (!file_.write(data)) {
            stopped_ = true;
        }
    } catch (...) {
        // Nothing thrown while tracing may reach the port operation being traced; it ends the
        // trace instead.
        stopped_ = true;
    }
}

// A port must be given, as inner_ is used without a test; only the trace has a fallback.
TracingSerialPort::TracingSerialPort(std::unique_ptr<SerialPort> inner,
                                     std::unique_ptr<SerialTrace> trace)
    : inner_(std::move(inner)), trace_(trace ? std::move(trace) : std::make_unique<SerialTrace>()) {
}

TracingSerialPort::~TracingSerialPort() = default;

void TracingSerialPort::setSettings(const QString& settings) {
    // Kept here as well, because the note in open() prints the settings.
    settings_ = settings;
    inner_->setSettings(settings);
}

void TracingSerialPort::open() {
    // Opening a port that is already open adds no entry, so each "open" line marks a real change
    // of state.
    const bool wasOpen = inner_->isOpen();
    try {
        inner_->open();
    } catch (const SerialFailure& failure) {
        noteFailure("open", failure);
        // The failure is noted and passed on unchanged, so callers see what they would without the
        // trace.
        throw;
    }
    if (!wasOpen) {
        const int number = inner_->portNumber();
        trace_->note(QStringLiteral("open COM %1 (%2) %3")
                         .arg(number)
                         .arg(PortMap::devicePath(number), settings_));
    }
}

void TracingSerialPort::close() {
    // Asked before closing, since afterwards the port could no longer tell; closing a closed port
    // leaves no entry.
    const bool wasOpen = inner_->isOpen();
    inner_->close();
    if (wasOpen) {
        trace_->note(QStringLiteral("close COM %1").arg(inner_->portNumber()));
    }
}

QByteArray TracingSerialPort::readAll() {
    try {
        QByteArray bytes = inner_->readAll();
        // An empty read is recorded too and shows as "(nothing)".
        trace_->record(SerialTrace::Direction::In, bytes);
        return bytes;
    } catch (const SerialFailure& failure) {
        noteFailure("read", failure);
        throw;
    }
}

void TracingSerialPort::write(const QByteArray& bytes) {
    // Recorded before sending, so a failure note follows the bytes it concerns. An OUT entry alone
    // therefore shows an attempt, and a "write failed" note after it that the write threw.
    trace_->record(SerialTrace::Direction::Out, bytes);
    try {
        inner_->write(bytes);
    } catch (const SerialFailure& failure) {
        noteFailure("write", failure);
        throw;
    }
}

void TracingSerialPort::noteFailure(const char* operation, const SerialFailure& failure) {
    trace_->note(QStringLiteral("%1 failed, error %2: %3")
                     .arg(QLatin1String(operation))
                     .arg(failure.number())
                     .arg(failure.description()));
}
