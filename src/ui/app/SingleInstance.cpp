/*
 * Uses a lock file to tell whether another copy runs for this user, and names the hand-over socket
 * after the same path, so a second start can work out where the first one listens.
 */
#include "ui/app/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

LockFileInstance::LockFileInstance(QString lockPath) : path_(std::move(lockPath)) {}

QString LockFileInstance::defaultLockPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    return QDir(folder).filePath(QStringLiteral("qz4t.lock"));
}

bool LockFileInstance::anotherInstanceRunning() {
    // Replacing lock_ while it is held would destroy the old QLockFile and release the lock, so a
    // repeated call stops here.
    if (lock_ && lock_->isLocked()) {
        return false;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    lock_ = std::make_unique<QLockFile>(path_);
    // Never stale by age: only a lock whose process is gone is taken over.
    lock_->setStaleLockTime(0);
    // tryLock(0) does not wait. Another error, such as a folder without write permission, is
    // answered as no other instance.
    return !lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError;
}

QString LockFileInstance::handOverName() const {
    const QFileInfo lock(path_);
    return QDir(lock.absolutePath()).filePath(lock.completeBaseName() + QStringLiteral(".socket"));
}
