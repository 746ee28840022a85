#pragma once
// Edits are never lost: while the table holds changes that are neither saved to a file nor
// written to a modem, its state is kept in the per-user data folder (KeptEditsStore, written
// atomically) after the changes the table history records; a save, a complete write, a
// complete read and an Open make the table "unchanged" again and remove the kept copy.
// While the user types, the copy is written at most once a second (the first edit at once,
// the later ones a second after the last writing), so a program killed loses at most the last
// second of typing; a step that replaces the whole configuration or changes more than one
// channel (Open, Load Default, a paste to all channels, a model, a load from the history) is
// kept as soon as the event loop is back, and what is waiting is kept before the program ends. At
// the next start offerKept() asks once whether to bring the kept edits back. It sets the file
// name, the configuration last opened, saved, read or written, and whether the table has
// changed since in the window's DocumentName.

#include "core/files/ConfigDocument.h"
#include "link/keptedits/KeptEditsStore.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class DocumentName;
class QTimer;
class TableHistory;
struct LinkTransfer;
class UiServices;
struct TableState;

class EditKeeper : public QObject {
    Q_OBJECT
public:
    // `keptPath` empty: nothing is kept on disk (the modified mark still works). `name` is
    // where the file last opened or saved and the modified mark are set.
    EditKeeper(TableHistory& history, DocumentName& name, const QString& keptPath,
               QObject* parent = nullptr);
    // Keeps what is waiting.
    ~EditKeeper() override;

    // The table as it stands now is the start-up fill, a file's contents, or a modem's.
    void startedFromFill();
    void fromFile(const QString& fileName);
    void fromModem(const QString& place);
    // A complete write of `sent` to the modem at `place`.
    void writtenToModem(const QString& place, const qz4t::Configuration& sent);
    // An exchange of the window's configuration with the modem at `place` has ended: a
    // complete read or write makes the table the modem's.
    void exchangeEnded(const LinkTransfer& transfer, const QString& place);

    // The table holds changes that are neither saved nor written.
    bool modified() const;

    // At start: when edits were kept by an earlier run, a box tells when, from where
    // and how many fields differ from the start-up fill. "Restore" brings them back as one step of
    // the history, "Discard" removes the kept copy. True when they were brought back.
    bool offerKept(UiServices& ui);

    static qz4t::Configuration ConfigurationOf(const TableState& state);

    // The shortest time between two writings of the kept copy while the user types.
    static constexpr int kKeepEveryMs = 1000;
    // Writes what is waiting to be kept now (the program is about to end).
    void keepWaiting();
    // Writes what is waiting to be kept once the event loop is back (a step that replaced the
    // whole configuration: what follows it in the same event, such as an exchange's end that
    // makes the table unchanged, is taken into account first).
    void keepSoon();

private:
    void follow();
    // Sets the modified mark by the table now, with the file name `fileName` when given.
    void followAs(const std::optional<QString>& fileName);
    void keep(const qz4t::Configuration& now, bool atOnce);
    void setBaseline(KeptEdits::Origin origin, const QString& source,
                     const std::optional<QString>& fileName = std::nullopt);

    TableHistory& history_;
    DocumentName& name_;
    std::unique_ptr<KeptEditsStore> store_;
    KeptEdits::Origin origin_ = KeptEdits::Origin::StartupFill;
    QString source_;
    QDateTime sourceTime_;
    bool kept_ = false;                // a kept copy of this run is on disk
    qz4t::Configuration followed_;     // the state of the last change followed
    std::optional<KeptEdits> waiting_; // to be kept when the timer runs out
    QElapsedTimer lastKept_;
    QTimer* later_ = nullptr;
};
