// The audit log as a run uses it: which units it shows done, and appending one line.

#include "cli/ProvisionRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

using namespace qz4t;

std::vector<bool> UnitsDone(const std::vector<UnitPlan>& units,
                            const std::vector<AuditRecord>& history) {
    std::vector<bool> done(units.size(), false);
    for (std::size_t i = 0; i < units.size(); ++i) {
        for (const AuditRecord& record : history) {
            if (record.unit != units[i].name) {
                continue;
            }
            const DocumentParse written = FromRmn(record.written);
            // The latest attempt counts: a later failure undoes an earlier success.
            done[i] = record.done() && written.ok() &&
                      written.config.band == units[i].config.band &&
                      written.config.records == units[i].config.records;
        }
    }
    return done;
}

QString AppendAuditLine(const QString& path, const std::string& line) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        return QStringLiteral("its folder cannot be made");
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return file.errorString();
    }
    const std::string text = line + "\n";
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size) {
        return file.errorString();
    }
    ::fsync(file.handle());
    return {};
}
