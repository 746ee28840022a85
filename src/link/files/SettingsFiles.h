#pragma once
// What a process killed while it wrote the settings leaves beside them (QSettings keeps them in
// ~/.config/qz4t/qz4t.conf): an empty lock file "qz4t.conf.lock", on which the next write of
// the settings would wait some 30 s before Qt takes it for stale, and temporary files
// "qz4t.conf.XXXXXX" that nothing else removes.

#include <QString>
#include <QVariant>

class SettingsFiles {
public:
    // The program's own settings file.
    static QString settingsFile();

    // Removes a lock on `settingsFile` that no running process holds: an empty or unreadable
    // one (a process fills its lock as soon as it has made it; one made in the last quarter
    // of a second is given that long), or one that names a process of this machine that no
    // longer runs. A lock of a running process stays. True when a lock was removed.
    static bool releaseStaleLock(const QString& settingsFile);

    // Sets (or, with an invalid value, removes) one setting of the application's own settings
    // (QSettings()), a stale lock released first: every write of the settings goes here or
    // through releaseStaleLock, so that none waits on a lock a killed process left.
    static void write(const QString& key, const QVariant& value);

    // At start: the stale lock, and the temporary files beside `settingsFile` that are surely
    // the leftovers of a write of its own: the settings file's name, a dot and six letters of
    // both cases, a regular file of this user not changed in the last minute, whose contents
    // read as settings (every line a [group] or a key=value). Returns how many files went.
    static int removeLeftovers(const QString& settingsFile);
};
