#pragma once
// Files the utility keeps for itself in the per-user data folder (the modem history, the
// kept edits), each read and written whole. Only a regular file of that name is read or
// replaced: a symbolic link planted in its place is refused, never followed, so that nothing
// the utility writes for itself lands elsewhere. Writes are atomic: the old contents stay
// whole until the new are complete.

#include <QByteArray>
#include <QString>

namespace DataFile {

// <AppDataLocation>, the per-user data folder.
QString folder();
// A file of that name in the data folder.
QString path(const QString& name);

enum class ReadResult { Read, Missing, Refused };

// Reads the whole file, at most `maxBytes` (a larger file is refused). Missing: no file of
// that name (contents empty). Refused: a symbolic link, not a regular file, too large or not
// readable; `error` says why.
ReadResult read(const QString& path, qint64 maxBytes, QByteArray& contents, QString& error);

// Replaces the file's contents (creating its folder when needed). False, with the reason,
// when a symbolic link or anything but a regular file stands at the path, or the write fails.
bool write(const QString& path, const QByteArray& contents, QString& error);

// Removes the file (a symbolic link of that name is removed itself, its target left alone).
// True when there is no such file afterwards.
bool remove(const QString& path);

// Why nothing may be written at the path: a symbolic link or another kind of file stands
// there. Empty when the path is free or a regular file.
QString refusal(const QString& path);

} // namespace DataFile
