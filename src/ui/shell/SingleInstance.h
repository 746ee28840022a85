#pragma once
// Whether another copy of the utility already runs for this user.

#include <QString>

#include <memory>

class FileLock;

class InstanceQuery {
public:
    virtual ~InstanceQuery() = default;
    virtual bool anotherInstanceRunning() = 0;
    // Where the running copy takes files handed over by a second start (FileHandOver); empty:
    // no hand-over.
    virtual QString handOverName() const { return {}; }
};

// A per-user lock file, held for the life of the process. A copy that crashed leaves the
// file behind, but the lock names its process, so the next start takes it over.
class LockFileInstance : public InstanceQuery {
public:
    // The default place is the per-user runtime folder (or the per-user data folder).
    explicit LockFileInstance(QString lockPath = defaultLockPath());
    bool anotherInstanceRunning() override;
    // The socket beside the lock ("qz4t.lock" -> "qz4t.socket").
    QString handOverName() const override;

    static QString defaultLockPath();
    ~LockFileInstance() override;

private:
    QString path_;
    std::unique_ptr<FileLock> lock_;
};
