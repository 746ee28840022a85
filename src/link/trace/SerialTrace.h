#pragma once
// A trace of what goes over the serial line, for installers and support engineers.
//
// One file per port object (that is, per run of the utility), created at the first entry in
// <per-user data folder>/traces and named serial-<date>-<time>-<ms>-<process>-<n>.log, so the
// names sort in the order the files were made; only the newest few files are kept. A run's
// trace is also bounded in size: when its file has taken half the run's limit, the trace goes
// on in a new file (which says so in its header) and the run's file before that one is
// removed, so a run keeps its latest entries in at most two files within the limit.
// Each entry is one line (long transfers continue on indented lines, 32 bytes each):
//
//     ms since start  ms since previous  dir  count  bytes in hex               text
//          1234.567          +150.210   OUT      4  03 30 31 0D                 |.01.|
//
// "OUT" is what the utility sent, "IN" what it read (an empty read is traced too: it shows
// when the utility looked and found nothing), "--" an event (open, close, failure).
// The trace never disturbs an exchange: if its file cannot be written, tracing stops quietly.
// A link in place of the trace folder is not followed: the trace goes to a fresh folder of its
// own beside it ("traces-2"), and the first file's header says so.
//
// The same trace can go to a stream instead (qz4t-cli --trace: standard error), with the same
// header and entries; there it ends, with a last line that says so, once it has taken the
// run's limit.

#include "link/files/FileStore.h"
#include "link/port/SerialPort.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>

class SerialTrace {
public:
    enum class Direction { Out, In };
    static constexpr int kDefaultKeep = 10;
    // Some 8.6 KB per local Read and Write: the latest 500 or more of a run are kept.
    static constexpr qint64 kDefaultMaxBytes = 8 * 1024 * 1024;
    static constexpr int kBytesPerLine = 32;

    // An empty directory means defaultDirectory(). `maxBytes` bounds the run's files together.
    explicit SerialTrace(const QString& directory = QString(), int keepFiles = kDefaultKeep,
                         qint64 maxBytes = kDefaultMaxBytes);
    // The trace written to `stream` (which outlives it) instead of files.
    explicit SerialTrace(std::ostream& stream, qint64 maxBytes = kDefaultMaxBytes);
    ~SerialTrace();
    SerialTrace(const SerialTrace&) = delete;
    SerialTrace& operator=(const SerialTrace&) = delete;

    // <AppDataLocation>/traces
    static QString defaultDirectory();
    // The trace files in a directory, oldest first.
    static QStringList traceFiles(const QString& directory);

    void record(Direction direction, const QByteArray& bytes);
    void note(const QString& text);

    // The folder of the trace files (once the first entry is written, the one in use).
    QString directory() const { return directory_; }
    // The file being written; empty before the first entry or when tracing has stopped.
    QString filePath() const;
    bool stopped() const { return stopped_; }

private:
    bool ensureOpen();
    QByteArray header() const;
    // Writes an entry to the stream; false when the trace stops.
    bool writeToStream(const QByteArray& data);
    // Goes on in a new file, removing the run's file before the current one.
    void continueInNewFile();
    void writeEntry(const char* direction, const QByteArray& bytes, const QString& text);
    void removeOldFiles();

    QString directory_;
    bool folderChosen_ = false;
    QString folderNotice_; // why the folder is not the one asked for, for the first header
    int keep_;
    qint64 maxBytes_;
    FileWriter file_;
    qint64 fileBytes_ = 0;
    QString previousPart_; // the run's file before the current one
    QElapsedTimer clock_;
    qint64 previousNs_ = 0;
    bool stopped_ = false;
    std::ostream* stream_ = nullptr; // the stream the trace goes to instead of files
    qint64 streamBytes_ = 0;
};

// Any serial port, with every operation written to a trace.
class TracingSerialPort : public SerialPort {
public:
    // A null trace means a SerialTrace in the default directory.
    explicit TracingSerialPort(std::unique_ptr<SerialPort> inner,
                               std::unique_ptr<SerialTrace> trace = nullptr);
    ~TracingSerialPort() override;

    SerialPort& inner() { return *inner_; }
    SerialTrace& trace() { return *trace_; }

    void setPortNumber(int number) override { inner_->setPortNumber(number); }
    int portNumber() const override { return inner_->portNumber(); }
    void setSettings(const QString& settings) override;
    bool isOpen() const override { return inner_->isOpen(); }
    void open() override;
    void close() override;
    QByteArray readAll() override;
    void write(const QByteArray& bytes) override;
    void setArrivalHandler(std::function<void()> handler) override {
        inner_->setArrivalHandler(std::move(handler));
    }

private:
    void noteFailure(const char* operation, const SerialFailure& failure);

    std::unique_ptr<SerialPort> inner_;
    std::unique_ptr<SerialTrace> trace_;
    QString settings_ = QStringLiteral("9600,n,8,1");
};
