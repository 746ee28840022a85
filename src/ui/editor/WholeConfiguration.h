#pragma once
// The one way a whole configuration replaces the window's: a file opened, a history entry
// loaded, a complete read, Load Default, a model picked, a write that found another band. Each
// puts its configuration into the table; this does the rest once, the same way for all: the
// paste rule (a copied channel of another band must not be pasted), the model menu's tick (and
// its lock after an exchange), the grid, and one step of the undo history named for the
// command.

#include "core/files/ConfigFormat.h"
#include "ui/base/WindowParts.h"

#include <QObject>
#include <QString>

#include <functional>

class FormConversion;
class LinkEngine;
struct LinkTransfer;
class ModelSelection;
class TableHistory;
namespace qz4t {
struct ModelState;
}

class WholeConfiguration : public QObject {
    Q_OBJECT
public:
    struct Parts {
        qz4t::ModelState& model;
        FormConversion& conversion;
        ModelSelection& modelSelection;
        ChannelMenu channelMenu;
        TableHistory& history;
    };
    explicit WholeConfiguration(const Parts& parts, QObject* parent = nullptr);

    // A configuration of band `band` and port `port` (a file, a history entry): CurrentBand,
    // ComPort and fields 1..26 of every channel. May throw before anything is changed. With
    // `exact` the table keeps the bytes the grid cannot show (the link test's own copy).
    void replaceWith(int band, int port, const qz4t::ChannelRecords& records,
                     const QString& stepName, bool exact = false);
    // The factory defaults of CurrentBand (Load Default; a model picked, CurrentBand set
    // first; a write that adopted the modem's band, the model menu locked after it, its step
    // recorded with recordExchange once the write has ended). An empty `stepName` records no
    // step.
    void replaceWithDefaults(const QString& stepName, bool lockModelMenu = false);
    // A complete read has put the modem's configuration and band into the table already: the
    // menus (locked) and the grid follow. Its step is recorded once the read has ended
    // (recordExchange), when its place is known. The link test's own read (`exact`) keeps the
    // modem's bytes as they came, for the copy it writes back.
    void tookRead(bool exact = false);
    void recordExchange(const QString& stepName);

    // What the exchanges' outcomes do to the window's configuration: a complete read takes
    // the modem's in (tookRead), a write that found another band takes that band's defaults,
    // each one step named for the modem ("Read from COM 1"); a read or write that failed
    // changes nothing. A read for another purpose (`sideRead`: a compare's, into a table of
    // its own) leaves the window alone.
    void followExchanges(LinkEngine& engine, std::function<bool()> sideRead);

    // "COM 1", "COM 1 (remote system 5, target 2)".
    static QString ModemPlace(const LinkTransfer& transfer);

signals:
    // A file, a history entry, Load Default or a model has replaced the window's configuration
    // (replaceWith, replaceWithDefaults).
    void replaced();
    // An exchange of the window's own configuration with the modem at `place` has ended.
    void exchangeEnded(const LinkTransfer& transfer, const QString& place);

private:
    // The paste rule and the model menu, after the table has been replaced.
    void follow(bool lockModelMenu);

    void transferEnded(const LinkTransfer& transfer);

    Parts parts_;
    std::function<bool()> sideRead_;
};
