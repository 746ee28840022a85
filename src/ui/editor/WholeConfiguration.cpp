#include "ui/editor/WholeConfiguration.h"

#include "core/link/LinkTestStep.h"
#include "core/model/ChannelTable.h"
#include "link/engine/LinkEngine.h"
#include "ui/base/FormConversion.h"
#include "ui/editor/TableHistory.h"
#include "ui/model/ModelSelection.h"

WholeConfiguration::WholeConfiguration(const Parts& parts, QObject* parent)
    : QObject(parent), parts_(parts) {
    setObjectName(QStringLiteral("wholeConfiguration"));
}

void WholeConfiguration::follow(bool lockModelMenu) {
    // The band the replaced configuration had is the one last recorded.
    if (parts_.model.currentBand != parts_.history.recorded().band) {
        parts_.channelMenu.disablePaste();
    }
    parts_.modelSelection.CheckBandMenu();
    if (lockModelMenu) {
        parts_.modelSelection.DisableModelMenu();
    }
}

void WholeConfiguration::replaceWith(int band, int port, const qz4t::ChannelRecords& records,
                                     const QString& stepName, bool exact) {
    qz4t::ModelState& model = parts_.model;
    model.currentBand = band;
    model.comPort = port;
    qz4t::ApplyRecords(model.table, records);
    follow(false);
    parts_.conversion.TableToForm(AllChannels(), exact);
    recordExchange(stepName);
    emit replaced();
}

void WholeConfiguration::replaceWithDefaults(const QString& stepName, bool lockModelMenu) {
    parts_.conversion.LoadDefaults();
    follow(lockModelMenu);
    recordExchange(stepName);
    emit replaced();
}

void WholeConfiguration::tookRead(bool exact) {
    follow(true);
    parts_.conversion.TableToForm(AllChannels(), exact);
}

void WholeConfiguration::recordExchange(const QString& stepName) {
    if (!stepName.isEmpty()) {
        parts_.history.record(stepName);
    }
}

QString WholeConfiguration::ModemPlace(const LinkTransfer& transfer) {
    QString place = QStringLiteral("COM %1").arg(transfer.portNumber);
    if (transfer.remote) {
        place += QStringLiteral(" (remote system %1, target %2)")
                     .arg(transfer.remoteSystem)
                     .arg(transfer.remoteTarget);
    }
    return place;
}

void WholeConfiguration::followExchanges(LinkEngine& engine, std::function<bool()> sideRead) {
    sideRead_ = std::move(sideRead);
    connect(&engine, &LinkEngine::readFinished, this, [this, &engine](bool) {
        if (!sideRead_ || !sideRead_()) {
            tookRead(engine.linkTestStep() == LinkTestStep::Step1);
        }
    });
    // The modem's band adopted: its defaults, the step recorded when the write has ended.
    connect(&engine, &LinkEngine::bandMismatch, this,
            [this] { replaceWithDefaults(QString(), true); });
    connect(&engine, &LinkEngine::writeFinished, this,
            [this] { parts_.modelSelection.DisableModelMenu(); });
    connect(&engine, &LinkEngine::transferEnded, this, &WholeConfiguration::transferEnded);
}

void WholeConfiguration::transferEnded(const LinkTransfer& transfer) {
    if (sideRead_ && sideRead_()) {
        return;
    }
    const QString place = ModemPlace(transfer);
    const bool read = transfer.direction == LinkTransfer::Direction::Read;
    const bool complete = transfer.outcome == LinkTransfer::Outcome::Complete;
    // Only a complete read replaces the table. A write changes it only when the modem has
    // another band (its defaults come in); otherwise only the bytes it computes as it sends
    // (the power-save ticks).
    if ((read && complete) || transfer.outcome == LinkTransfer::Outcome::BandMismatch) {
        recordExchange((read ? QStringLiteral("Read from ") : QStringLiteral("Write to ")) + place);
    } else {
        parts_.history.rebase();
    }
    emit exchangeEnded(transfer, place);
}
