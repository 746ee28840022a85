#include "ui/shell/SingleInstance.h"

#include "link/files/FileStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

LockFileInstance::LockFileInstance(QString lockPath) : path_(std::move(lockPath)) {}

LockFileInstance::~LockFileInstance() = default;

QString LockFileInstance::defaultLockPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    return QDir(folder).filePath(QStringLiteral("qz4t.lock"));
}

bool LockFileInstance::anotherInstanceRunning() {
    if (lock_ && lock_->isLocked()) {
        return false;
    }
    // The one lock policy: a lock whose process is gone, or an empty one that a copy killed
    // as it made it left, is taken over; a running copy's is not waited on.
    lock_ = std::make_unique<FileLock>(path_, QString());
    return !lock_->lock(0) && lock_->heldByAnother();
}

QString LockFileInstance::handOverName() const {
    const QFileInfo lock(path_);
    return QDir(lock.absolutePath()).filePath(lock.completeBaseName() + QStringLiteral(".socket"));
}
