/*
 * Turns the grid's unsaved state into one compact JSON object and back, with FileStore doing the
 * disk work. The configuration travels as its text line, so saving goes through ToRmn and loading
 * through FromRmn. Loading accepts a file only when the JSON, the origin, the configuration and
 * the time of keeping all hold. A failed keep() leaves its reason in error_, while load() returns
 * its own reason in the result and does not touch error_.
 */
#include "link/keptedits/KeptEditsStore.h"

#include "core/compare/ConfigCompare.h"
#include "link/files/FileStore.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace qz4t;

namespace {

// Compares against OriginName() so that each spelling exists once. An origin added to the enum
// must also join this list, or load() reports files carrying it as Damaged.
std::optional<KeptEdits::Origin> OriginOfName(const QString& name) {
    for (const auto origin :
         {KeptEdits::Origin::StartupFill, KeptEdits::Origin::File, KeptEdits::Origin::Modem}) {
        if (name == OriginName(origin)) {
            return origin;
        }
    }
    return std::nullopt;
}

// An invalid time becomes an empty string, which load() parses back to an invalid time.
QString TimeText(const QDateTime& time) {
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

} // namespace

QString OriginName(KeptEdits::Origin origin) {
    switch (origin) {
    case KeptEdits::Origin::StartupFill:
        return QStringLiteral("startup");
    case KeptEdits::Origin::File:
        return QStringLiteral("file");
    case KeptEdits::Origin::Modem:
        break;
    }
    return QStringLiteral("modem");
}

std::optional<Configuration> KeptEdits::configuration() const {
    // The parser gets a view into this array, so the array has to outlive the FromRmn call.
    const QByteArray line = rmn.toLatin1();
    const DocumentParse parsed =
        FromRmn(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
    if (rmn.isEmpty() || !parsed.ok()) {
        return std::nullopt;
    }
    return parsed.config;
}

void KeptEdits::setConfiguration(const Configuration& config) {
    std::string line = ToRmn(config);
    // Strips every trailing CR and LF, so a line ending in CR LF loses both characters and an
    // empty result stays empty.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    rmn = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
}

KeptEditsStore::KeptEditsStore(const QString& path)
    : path_(path.isEmpty() ? defaultPath() : path) {}

QString KeptEditsStore::defaultPath() {
    return FileStore::dataPath(QStringLiteral("kept-edits.json"));
}

bool KeptEditsStore::keep(const KeptEdits& edits) {
    QJsonObject object;
    object.insert(QStringLiteral("rmn"), edits.rmn);
    object.insert(QStringLiteral("origin"), OriginName(edits.origin));
    object.insert(QStringLiteral("source"), edits.source);
    object.insert(QStringLiteral("sourceTime"), TimeText(edits.sourceTime));
    // The fallback to the current time goes into the file only; the caller's edits are const and
    // keep their invalid keptAt.
    object.insert(
        QStringLiteral("keptAt"),
        TimeText(edits.keptAt.isValid() ? edits.keptAt : QDateTime::currentDateTimeUtc()));
    // Assigned on success too, which clears the reason left by an earlier failed keep().
    error_ = FileStore::saveOwn(path_, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
    return error_.isEmpty();
}

KeptEditsStore::Loaded KeptEditsStore::load() const {
    Loaded loaded;
    const FileStore::Read read = FileStore::readOwn(path_, kMaxFileBytes);
    if (read.missing) {
        return loaded;
    }
    if (!read.ok()) {
        loaded.state = State::Refused;
        loaded.error = read.failure;
        return loaded;
    }
    const QByteArray& raw = read.bytes;
    // Set ahead of the checks so that each early return below reports Damaged; only a file that
    // passes them all reaches Kept.
    loaded.state = State::Damaged;
    QJsonParseError failure{};
    const QJsonDocument document = QJsonDocument::fromJson(raw, &failure);
    if (failure.error != QJsonParseError::NoError || !document.isObject()) {
        loaded.error = QStringLiteral("not a kept state: %1").arg(failure.errorString());
        return loaded;
    }
    const QJsonObject object = document.object();
    KeptEdits& edits = loaded.edits;
    edits.rmn = object.value(QStringLiteral("rmn")).toString();
    const auto origin = OriginOfName(object.value(QStringLiteral("origin")).toString());
    edits.source = object.value(QStringLiteral("source")).toString();
    edits.sourceTime = QDateTime::fromString(object.value(QStringLiteral("sourceTime")).toString(),
                                             Qt::ISODateWithMs);
    edits.keptAt =
        QDateTime::fromString(object.value(QStringLiteral("keptAt")).toString(), Qt::ISODateWithMs);
    // sourceTime is not tested here because it may legitimately be invalid. The origin must pass
    // this test before it is dereferenced below.
    if (!origin || !edits.configuration() || !edits.keptAt.isValid()) {
        loaded.error = QStringLiteral("not a kept state: a field is missing or wrong");
        return loaded;
    }
    edits.origin = *origin;
    edits.keptAt = edits.keptAt.toUTC();
    if (edits.sourceTime.isValid()) {
        edits.sourceTime = edits.sourceTime.toUTC();
    }
    loaded.state = State::Kept;
    return loaded;
}

bool KeptEditsStore::remove() {
    return FileStore::remove(path_);
}

int KeptEditsStore::removeLeftovers() {
    // Only the one window keeps edits, and it calls this at its start, before it keeps any.
    return FileStore::removeTemporaries(path_, 0);
}

int KeptEditsStore::differingFields(const KeptEdits& edits, const Configuration& fill) {
    const auto config = edits.configuration();
    if (!config) {
        // Negative so that it cannot be confused with 0, which means the kept configuration equals
        // the fill.
        return -1;
    }
    return static_cast<int>(DifferingFieldCount(*config, fill));
}
