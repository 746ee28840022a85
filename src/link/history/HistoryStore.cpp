#include "link/history/HistoryStore.h"

#include "link/datafolder/DataFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

using namespace qz4t;

namespace {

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
    const QByteArray line = rmn.toLatin1();
    const DocumentParse parsed = FromRmn(View(line));
    if (!parsed.ok()) {
        return std::nullopt;
    }
    return parsed.config;
}

void HistoryEntry::setConfiguration(const Configuration& config) {
    std::string line = ToRmn(config);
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
    if (!remote.isUndefined() && (!remote.isObject() || !ReadRemote(remote.toObject(), entry))) {
        return std::nullopt;
    }
    entry.rmn = object.value(QStringLiteral("rmn")).toString();
    if (!entry.rmn.isEmpty() && !entry.configuration()) {
        return std::nullopt;
    }
    return entry;
}

// ---- The store ---------------------------------------------------------------------------

HistoryStore::HistoryStore(const QString& path, int limit, QObject* parent)
    : QObject(parent), path_(path.isEmpty() ? defaultPath() : path), limit_(limit < 1 ? 1 : limit) {
}

QString HistoryStore::defaultPath() {
    return DataFile::path(QStringLiteral("history.jsonl"));
}

bool HistoryStore::read(QByteArray& raw) {
    entries_.clear();
    damaged_ = 0;
    error_.clear();
    if (DataFile::read(path_, kMaxFileBytes, raw, error_) == DataFile::ReadResult::Refused) {
        return false;
    }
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
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const HistoryEntry& a, const HistoryEntry& b) { return a.id < b.id; });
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

bool HistoryStore::write(const QByteArray& raw) {
    if (damaged_ > 0) {
        QString ignored;
        DataFile::write(path_ + QStringLiteral(".damaged"), raw, ignored);
    }
    QByteArray contents;
    for (const HistoryEntry& entry : entries_) {
        contents += toJsonLine(entry) + '\n';
    }
    if (!DataFile::write(path_, contents, error_)) {
        return false;
    }
    damaged_ = 0;
    return true;
}

bool HistoryStore::append(HistoryEntry entry) {
    const QString refusal = DataFile::refusal(path_);
    if (!refusal.isEmpty()) {
        error_ = refusal;
        return false;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        error_ = lock.error() == QLockFile::LockFailedError
                     ? QStringLiteral("the history is in use by another program")
                     : QStringLiteral("%1 cannot be written")
                           .arg(QDir::toNativeSeparators(path_ + QStringLiteral(".lock")));
        return false;
    }
    QByteArray raw;
    if (!read(raw)) {
        return false;
    }
    entry.id = entries_.empty() ? 1 : entries_.back().id + 1;
    if (!entry.time.isValid()) {
        entry.time = QDateTime::currentDateTimeUtc();
    }
    entries_.push_back(std::move(entry));
    const auto excess = static_cast<std::ptrdiff_t>(entries_.size()) - limit_;
    if (excess > 0) {
        entries_.erase(entries_.begin(), entries_.begin() + excess);
    }
    if (!write(raw)) {
        const QString failure = error_;
        reload();
        error_ = failure;
        return false;
    }
    emit changed();
    return true;
}
