#pragma once
// The modem history: every configuration read from a modem and every one written to a modem,
// kept in the per-user data folder (history.jsonl), the newest kHistoryLimit entries.
//
// The file holds one entry per line, each a JSON object:
//   {"id":12,"time":"2026-12-21T17:55:59.123Z","direction":"write","outcome":"complete",
//    "message":"All channels are successfully written","port":1,"device":"/dev/ttyUSB0",
//    "band":3,"modemBand":3,"remote":{"system":5,"digipeaters":[7],"target":20},
//    "rmn":"rMnFoRmAt31..."}
// ("remote" only for a distant modem; "rmn" is the configuration as its ".rmn" line, without
// the line end). An append adds one line at the end of the file (O_APPEND), under a lock
// file, so that the window and any number of qz4t-cli runs add to one history; only when the
// file holds a margin more than the limit is it replaced atomically by its newest entries. A
// line that cannot be read is skipped; the next trim keeps the file as it was beside it
// (history.jsonl.damaged) before replacing it.
// A file that cannot be read at all (a symbolic link, a folder, too large) is left alone and
// nothing is added to it.

#include "core/files/ConfigDocument.h"
#include "link/engine/LinkTransfer.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

struct HistoryEntry {
    qint64 id = 0;  // 1, 2, ... in the order of recording, never used twice
    QDateTime time; // UTC
    LinkTransfer::Direction direction = LinkTransfer::Direction::Read;
    LinkTransfer::Outcome outcome = LinkTransfer::Outcome::Complete;
    QString message; // the status line's text at the end of the exchange
    int port = 1;    // ComPort
    QString device;  // the device the port opened
    int band = 0;    // the band of the configuration
    int modemBand = 0;
    bool remote = false;
    int remoteSystem = 0;
    std::vector<int> digipeaters;
    int remoteTarget = 0;
    QString rmn; // the configuration's ".rmn" line; empty when the entry holds none

    // The configuration of the ".rmn" line; nullopt when there is none.
    std::optional<qz4t::Configuration> configuration() const;
    void setConfiguration(const qz4t::Configuration& config);
};

// "read", "write"; "complete", "refused", "band mismatch", "unsupported band", "no answer",
// "cancelled", "failed".
QString DirectionName(LinkTransfer::Direction direction);
QString OutcomeName(LinkTransfer::Outcome outcome);
// "COM 3"; for a distant modem also "system 5, digipeaters 7,9, target 20".
QString PlaceText(const HistoryEntry& entry);

// Which entries to list: all of a port, of a target address (distant modems), or both.
struct HistoryFilter {
    std::optional<int> port;
    std::optional<int> target;
    bool matches(const HistoryEntry& entry) const;
};

class HistoryStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kHistoryLimit = 1000;
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    // The longest wait on a lock that a running program holds (an append holds it for a few
    // milliseconds); a lock whose program has ended is released at once. The window waits
    // FileLock::kWindowWaitMs at most (setLockWait).
    static constexpr int kLockWaitMs = 5000;

    // An empty path means defaultPath().
    explicit HistoryStore(const QString& path = QString(), int limit = kHistoryLimit,
                          QObject* parent = nullptr);

    // <AppDataLocation>/history.jsonl
    static QString defaultPath();
    QString path() const { return path_; }
    void setLockWait(int ms) { lockWaitMs_ = ms; }
    int limit() const { return limit_; }

    // Reads the file again (another program may have added to it). False when the file
    // cannot be read at all (lastError() says why); the entries are then empty.
    bool reload();
    // Oldest first, as read last.
    const std::vector<HistoryEntry>& entries() const { return entries_; }
    // Newest first, those the filter lets through.
    std::vector<HistoryEntry> newestFirst(const HistoryFilter& filter = {}) const;
    std::optional<HistoryEntry> find(qint64 id) const;
    // Lines of the file skipped at the last reading.
    int damagedLines() const { return damaged_; }
    QString lastError() const { return error_; }

    // Adds an entry (its id is given here; its time too, when it has none) as one line at the
    // end of the file, under the lock. The file is trimmed to the limit only once it passes it
    // by a margin (a tenth). False, with lastError(), when the history could not be written;
    // it is then unchanged.
    bool append(HistoryEntry entry);

    // At start: removes what a cut-short trim left beside the file. Returns how many went.
    int removeLeftovers();

    // The JSON object of one entry, the form of the file's lines and of exports.
    static QByteArray toJsonLine(const HistoryEntry& entry);
    static std::optional<HistoryEntry> fromJsonLine(const QByteArray& line);

signals:
    // An entry was added by this store.
    void changed();

private:
    struct Span {
        qint64 oldest = 0; // 0: none found
        qint64 newest = 0;
    };
    bool read(QByteArray& raw);
    bool trim();
    // The ids at both ends of the file, read from its ends only; nullopt when they cannot be
    // told so (the whole file is read then).
    std::optional<Span> span() const;
    int margin() const;

    QString path_;
    int limit_;
    int lockWaitMs_ = kLockWaitMs;
    qint64 oldestInFile_ = 0; // at the last reading, before the entries past the limit went
    std::vector<HistoryEntry> entries_;
    int damaged_ = 0;
    QString error_;
};
