#pragma once
// The kept edits: the grid's state while it has changes that are neither saved to a file nor
// written to a modem, kept in the per-user data folder (kept-edits.json) so that a crash or a
// pulled power cord loses at most the field being typed. The file is one JSON object:
//   {"rmn":"rMnFoRmAt31...","origin":"file","source":"/home/me/site.rmn",
//    "sourceTime":"2026-12-21T17:50:02.000Z","keptAt":"2026-12-21T17:55:59.123Z"}
// "origin" is "startup" (the start-up fill), "file" or "modem"; "source" names the file, or
// the modem's port and device (and a distant modem's address). Written atomically; a symbolic
// link planted in its place is refused.

#include "core/files/ConfigDocument.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct KeptEdits {
    enum class Origin { StartupFill, File, Modem };

    QString rmn; // the grid's configuration as its ".rmn" line (no line end)
    Origin origin = Origin::StartupFill;
    QString source;       // the file's path, or the modem's place; empty for the start-up fill
    QDateTime sourceTime; // when the grid was filled from there (UTC); may be invalid
    QDateTime keptAt;     // when this state was kept (UTC)

    std::optional<qz4t::Configuration> configuration() const;
    void setConfiguration(const qz4t::Configuration& config);
};

class KeptEditsStore {
public:
    static constexpr qint64 kMaxFileBytes = 64 * 1024;

    // An empty path means defaultPath().
    explicit KeptEditsStore(const QString& path = QString());

    // <AppDataLocation>/kept-edits.json
    static QString defaultPath();
    QString path() const { return path_; }

    // Keeps the state, replacing what was kept (keptAt is set to now when invalid). False,
    // with lastError(), when it could not be written; what was kept before then stays.
    bool keep(const KeptEdits& edits);

    enum class State {
        None,    // nothing kept
        Kept,    // `edits` holds the kept state
        Damaged, // a file that is not a kept state (cut short, edited by hand ...)
        Refused, // a symbolic link or another kind of file in its place, or unreadable
    };
    struct Loaded {
        State state = State::None;
        KeptEdits edits;
        QString error; // why Damaged or Refused
    };
    Loaded load() const;

    // Removes what was kept (declined, saved or written). True when nothing is kept after.
    bool remove();
    // At start: removes what a cut-short replacement left beside the file
    // ("kept-edits.json.XXXXXX"). Returns how many went.
    int removeLeftovers();

    // How many fields of the kept configuration differ from `fill` (the band counting as
    // one); -1 when the kept state holds no configuration.
    static int differingFields(const KeptEdits& edits, const qz4t::Configuration& fill);

    QString lastError() const { return error_; }

private:
    QString path_;
    QString error_;
};

// "startup", "file", "modem".
QString OriginName(KeptEdits::Origin origin);
