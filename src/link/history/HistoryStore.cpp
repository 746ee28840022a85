/*
 * Keeps the history as JSON lines in a file and its newest entries in memory. toJsonLine() and
 * fromJsonLine() are the two halves of the format. read() loads the whole file into entries_,
 * sorted by id and cut to the limit; reload(), trim() and, as a fallback, append() use it.
 * append() locks the file, learns the ids at its ends from span(), adds one line and calls trim()
 * once the ids span more than the limit and a margin. Queries look only at entries_, so lines
 * added by other programs show after a further read.
 */
#include "link/history/HistoryStore.h"

#include "link/files/FileStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

using namespace qz4t;

namespace {

// Used in both directions, so these texts are part of the file format: a changed one makes older
// lines with it unreadable. An outcome without a row here would be written as "failed".
const std::array<std::pair<LinkTransfer::Outcome, const char*>, 7> kOutcomes{{
    {LinkTransfer::Outcome::Complete, "complete"},
    {LinkTransfer::Outcome::Refused, "refused"},
    {LinkTransfer::Outcome::BandMismatch, "band mismatch"},
    {LinkTransfer::Outcome::UnsupportedBand, "unsupported band"},
    {LinkTransfer::Outcome::NoAnswer, "no answer"},
    {LinkTransfer::Outcome::Cancelled, "cancelled"},
    {LinkTransfer::Outcome::Failed, "failed"},
}};

std::optional<LinkTransfer::Outcome> OutcomeOfName(const QString& name) {
    for (const auto& [outcome, text] : kOutcomes) {
        if (name == QLatin1String(text)) {
            return outcome;
        }
    }
    return std::nullopt;
}

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// A whole number within [low, high]; nullopt otherwise. The range is looked at before the
// number is converted: a double beyond the range of the integer type has no conversion.
template <typename Integer>
std::optional<Integer> WholeWithin(double number, Integer low, Integer high) {
    // Written as a negated test so that NaN, which fails these comparisons, is turned away too.
    // With 1 to 255, 7 passes, 7.5 fails at floor and 256 at the range.
    if (!(number >= static_cast<double>(low) && number <= static_cast<double>(high)) ||
        std::floor(number) != number) {
        return std::nullopt;
    }
    return static_cast<Integer>(number);
}

// A whole number of the object within [low, high]; nullopt when missing or out of range.
std::optional<int> Number(const QJsonObject& object, const char* key, int low, int high) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble()) {
        return std::nullopt;
    }
    return WholeWithin(value.toDouble(), low, high);
}

// May leave digipeaters half filled when it fails; the caller then drops the whole entry.
bool ReadRemote(const QJsonObject& object, HistoryEntry& entry) {
    const auto system = Number(object, "system", 0, 63);
    const auto target = Number(object, "target", 1, 255);
    const QJsonValue digis = object.value(QStringLiteral("digipeaters"));
    if (!system || !target || !digis.isArray() || digis.toArray().size() > 8) {
        return false;
    }
    for (const QJsonValue digi : digis.toArray()) {
        const auto number = WholeWithin(digi.toDouble(-1), 1, 255);
        if (!digi.isDouble() || !number) {
            return false;
        }
        entry.digipeaters.push_back(*number);
    }
    entry.remote = true;
    entry.remoteSystem = *system;
    entry.remoteTarget = *target;
    return true;
}

} // namespace

// ---- Entries -----------------------------------------------------------------------------

std::optional<Configuration> HistoryEntry::configuration() const {
    if (rmn.isEmpty()) {
        return std::nullopt;
    }
    // Needs a variable of its own, because View only points into the bytes that FromRmn reads.
    const QByteArray line = rmn.toLatin1();
    const DocumentParse parsed = FromRmn(View(line));
    if (!parsed.ok()) {
        return std::nullopt;
    }
    return parsed.config;
}

void HistoryEntry::setConfiguration(const Configuration& config) {
    std::string line = ToRmn(config);
    // The line end goes, so rmn holds the bare line. Latin-1 maps each byte to one character, so
    // configuration() gets the same bytes back.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    rmn = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    band = config.band;
}

QString DirectionName(LinkTransfer::Direction direction) {
    return direction == LinkTransfer::Direction::Read ? QStringLiteral("read")
                                                      : QStringLiteral("write");
}

QString OutcomeName(LinkTransfer::Outcome outcome) {
    for (const auto& [known, text] : kOutcomes) {
        if (known == outcome) {
            return QLatin1String(text);
        }
    }
    return QStringLiteral("failed");
}

QString PlaceText(const HistoryEntry& entry) {
    QString text = QStringLiteral("COM %1").arg(entry.port);
    if (entry.remote) {
        QStringList digis;
        for (const int digi : entry.digipeaters) {
            digis << QString::number(digi);
        }
        text += QStringLiteral(", system %1").arg(entry.remoteSystem);
        if (!digis.isEmpty()) {
            text += QStringLiteral(", digipeaters ") + digis.join(QLatin1Char(','));
        }
        text += QStringLiteral(", target %1").arg(entry.remoteTarget);
    }
    return text;
}

bool HistoryFilter::matches(const HistoryEntry& entry) const {
    if (port && entry.port != *port) {
        return false;
    }
    // A local entry never matches a target, whatever its remoteTarget holds; with neither field
    // set, everything matches.
    return !target || (entry.remote && entry.remoteTarget == *target);
}

QByteArray HistoryStore::toJsonLine(const HistoryEntry& entry) {
    QJsonObject object;
    object.insert(QStringLiteral("id"), static_cast<double>(entry.id));
    object.insert(QStringLiteral("time"), entry.time.toUTC().toString(Qt::ISODateWithMs));
    object.insert(QStringLiteral("direction"), DirectionName(entry.direction));
    object.insert(QStringLiteral("outcome"), OutcomeName(entry.outcome));
    object.insert(QStringLiteral("message"), entry.message);
    object.insert(QStringLiteral("port"), entry.port);
    object.insert(QStringLiteral("device"), entry.device);
    object.insert(QStringLiteral("band"), entry.band);
    object.insert(QStringLiteral("modemBand"), entry.modemBand);
    if (entry.remote) {
        QJsonArray digis;
        for (const int digi : entry.digipeaters) {
            digis.append(digi);
        }
        object.insert(QStringLiteral("remote"),
                      QJsonObject{{QStringLiteral("system"), entry.remoteSystem},
                                  {QStringLiteral("digipeaters"), digis},
                                  {QStringLiteral("target"), entry.remoteTarget}});
    }
    object.insert(QStringLiteral("rmn"), entry.rmn);
    // Compact output holds no line breaks, and JSON escapes those in the message, so one entry
    // stays one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<HistoryEntry> HistoryStore::fromJsonLine(const QByteArray& line) {
    QJsonParseError failure{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &failure);
    if (failure.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    HistoryEntry entry;
    // Ids stay within what a double holds exactly.
    const auto id =
        WholeWithin<qint64>(object.value(QStringLiteral("id")).toDouble(0), 1, qint64(1) << 53);
    // A missing, fractional or too large id becomes 0 and is refused with the other checks below.
    entry.id = id.value_or(0);
    entry.time =
        QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    const QString direction = object.value(QStringLiteral("direction")).toString();
    const auto outcome = OutcomeOfName(object.value(QStringLiteral("outcome")).toString());
    const auto port = Number(object, "port", 0, 255);
    const auto band = Number(object, "band", 0, 255);
    const auto modemBand = Number(object, "modemBand", 0, 255);
    if (entry.id < 1 || !entry.time.isValid() || !outcome || !port || !band || !modemBand ||
        (direction != QLatin1String("read") && direction != QLatin1String("write"))) {
        return std::nullopt;
    }
    entry.time = entry.time.toUTC();
    entry.direction = direction == QLatin1String("read") ? LinkTransfer::Direction::Read
                                                         : LinkTransfer::Direction::Write;
    entry.outcome = *outcome;
    entry.message = object.value(QStringLiteral("message")).toString();
    entry.port = *port;
    entry.device = object.value(QStringLiteral("device")).toString();
    entry.band = *band;
    entry.modemBand = *modemBand;
    const QJsonValue remote = object.value(QStringLiteral("remote"));
    // An absent remote means a local modem; one that is present but malformed spoils the whole
    // line.
    if (!remote.isUndefined() && (!remote.isObject() || !ReadRemote(remote.toObject(), entry))) {
        return std::nullopt;
    }
    entry.rmn = object.value(QStringLiteral("rmn")).toString();
    // An empty rmn is allowed, but text that does not parse is not, so configuration() of a loaded
    // entry gives nothing only when rmn is empty.
    if (!entry.rmn.isEmpty() && !entry.configuration()) {
        return std::nullopt;
    }
    return entry;
}

// ---- The store ---------------------------------------------------------------------------

namespace {

// What the end of the file is read for: the newest id.
constexpr qint64 kTailBytes = 64 * 1024;

} // namespace

// A limit below 1 becomes 1, so that trimming keeps at least the newest entry.
HistoryStore::HistoryStore(const QString& path, int limit, QObject* parent)
    : QObject(parent), path_(path.isEmpty() ? defaultPath() : path), limit_(limit < 1 ? 1 : limit) {
}

QString HistoryStore::defaultPath() {
    return FileStore::dataPath(QStringLiteral("history.jsonl"));
}

int HistoryStore::margin() const {
    // A tenth, rounded up: 1000 gives 100, 15 gives 2, 1 gives 1.
    return std::max(1, (limit_ + 9) / 10);
}

// Clears the entries before it reads, so a failure leaves them empty. The bytes go out through
// `raw` for trim(), which may have to keep them.
bool HistoryStore::read(QByteArray& raw) {
    entries_.clear();
    damaged_ = 0;
    error_.clear();
    const FileStore::Read read = FileStore::readOwn(path_, kMaxFileBytes);
    if (!read.ok()) {
        error_ = read.failure;
        return false;
    }
    raw = read.bytes;
    for (const QByteArray& line : raw.split('\n')) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        if (auto entry = fromJsonLine(line)) {
            entries_.push_back(std::move(*entry));
        } else {
            ++damaged_;
        }
    }
    // Sorted because append() takes the last entry's id as the newest and newestFirst() walks
    // backwards; entries with equal ids keep the order of the file.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const HistoryEntry& a, const HistoryEntry& b) { return a.id < b.id; });
    // Taken before the cut below, since append() measures the span of the file and not of
    // entries_.
    oldestInFile_ = entries_.empty() ? 0 : entries_.front().id;
    // The file may hold up to a margin more than the limit: it is trimmed only then.
    const auto excess = static_cast<std::ptrdiff_t>(entries_.size()) - limit_;
    if (excess > 0) {
        entries_.erase(entries_.begin(), entries_.begin() + excess);
    }
    return true;
}

bool HistoryStore::reload() {
    QByteArray raw;
    return read(raw);
}

std::vector<HistoryEntry> HistoryStore::newestFirst(const HistoryFilter& filter) const {
    std::vector<HistoryEntry> out;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (filter.matches(*it)) {
            out.push_back(*it);
        }
    }
    return out;
}

std::optional<HistoryEntry> HistoryStore::find(qint64 id) const {
    for (const HistoryEntry& entry : entries_) {
        if (entry.id == id) {
            return entry;
        }
    }
    return std::nullopt;
}

// Runs under the lock that append() holds. It reads the file anew, because entries_ may lack lines
// that other programs added and the rewrite would lose them.
bool HistoryStore::trim() {
    QByteArray raw;
    if (!read(raw)) {
        return false;
    }
    // The rewrite holds only lines that parsed, so the bytes as read go to a file of their own
    // first.
    if (damaged_ > 0) {
        FileStore::saveOwn(path_ + QStringLiteral(".damaged"), raw);
    }
    QByteArray contents;
    for (const HistoryEntry& entry : entries_) {
        contents += toJsonLine(entry) + '\n';
    }
    error_ = FileStore::saveOwn(path_, contents);
    if (!error_.isEmpty()) {
        return false;
    }
    damaged_ = 0;
    return true;
}

std::optional<HistoryStore::Span> HistoryStore::span() const {
    // The newest id from the end of the file, the oldest from its first good line.
    Span span;
    const FileStore::Read tail = FileStore::readOwnTail(path_, kTailBytes);
    if (!tail.ok()) {
        return std::nullopt;
    }
    QList<QByteArray> lines = tail.bytes.split('\n');
    if (tail.cut) { // its first line may be the end of one
        lines.removeFirst();
    }
    for (const QByteArray& line : lines) {
        if (const auto entry = fromJsonLine(line.trimmed())) {
            span.newest = std::max(span.newest, entry->id);
        }
    }
    // An empty file is no failure: it gives 0 for both ends, and the first entry gets id 1.
    if (span.newest == 0 && (tail.cut || !tail.bytes.trimmed().isEmpty())) {
        return std::nullopt; // no good line near the end: read it whole
    }
    // Counts lines without a good entry; after 16 of them the search ends with oldest still 0.
    int looked = 0;
    FileStore::readLines(
        path_, kMaxFileBytes,
        [&](const QByteArray& line, qint64) {
            if (const auto entry = fromJsonLine(line.trimmed())) {
                span.oldest = entry->id;
                return false;
            }
            return ++looked < 16;
        },
        FileStore::Links::Refuse);
    if (span.newest > 0 && span.oldest == 0) {
        return std::nullopt; // damaged at its start: read it whole
    }
    return span;
}

bool HistoryStore::append(HistoryEntry entry) {
    // Checked before the lock is taken, so a refused path never gets that far.
    error_ = FileStore::ownRefusal(path_);
    if (!error_.isEmpty()) {
        return false;
    }
    // Stays in scope until the function returns: the newest id must not change between span() and
    // the write, or two programs would give the same id. The trim needs it too.
    FileLock lock(path_);
    if (!lock.lock(lockWaitMs_)) {
        error_ = QStringLiteral("the history is in use by another program (%1)").arg(lock.error());
        return false;
    }
    // Reading only the ends spares a full read at each append; when they do not tell, read()
    // supplies both ids, or 0 and 0 for a file without entries.
    std::optional<Span> ends = span();
    if (!ends) {
        QByteArray raw;
        if (!read(raw)) {
            return false;
        }
        ends = Span{oldestInFile_, entries_.empty() ? 0 : entries_.back().id};
    }
    entry.id = ends->newest + 1;
    if (!entry.time.isValid()) {
        entry.time = QDateTime::currentDateTimeUtc();
    }
    error_ = FileStore::append(path_, toJsonLine(entry) + '\n', FileStore::Links::Refuse);
    if (!error_.isEmpty()) {
        return false;
    }
    // Lines from other programs are not picked up here, so entries_ may have gaps in its ids until
    // the next read.
    entries_.push_back(std::move(entry));
    const auto excess = static_cast<std::ptrdiff_t>(entries_.size()) - limit_;
    if (excess > 0) {
        entries_.erase(entries_.begin(), entries_.begin() + excess);
    }
    // Counts by ids, the new one included: with limit 1000 and oldest 1, id 1100 still fits and id
    // 1101 starts a trim. Missing ids count as well, so the trim can come early. An oldest of 0
    // means the file had no entries.
    if (ends->oldest > 0 && ends->newest + 1 - ends->oldest + 1 > limit_ + margin()) {
        // trim() reloads entries_, and empties it when the file cannot be read, so a copy is kept
        // to put back.
        const HistoryEntry added = entries_.back();
        if (!trim()) {
            // The entry is in the file; only the trim failed. It is tried again next time.
            error_.clear();
        }
        // HistoryRecorder takes the last entry as the one just added, so it has to be there
        // whatever the trim did.
        if (entries_.empty() || entries_.back().id != added.id) {
            entries_.push_back(added);
        }
    }
    emit changed();
    return true;
}

int HistoryStore::removeLeftovers() {
    FileLock lock(path_);
    // Without the lock a trim may be under way, so nothing is removed and 0 is returned.
    if (!lock.lock(lockWaitMs_)) {
        return 0;
    }
    // Under the lock no replacement of the history is under way: every temporary is a
    // leftover.
    return FileStore::removeTemporaries(path_, 0) +
           FileStore::removeTemporaries(path_ + QStringLiteral(".damaged"), 0);
}
