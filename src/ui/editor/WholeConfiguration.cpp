#include "ui/editor/WholeConfiguration.h"

#include "core/model/ChannelTable.h"
#include "ui/app/FormConversion.h"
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
                                     const QString& stepName) {
    qz4t::ModelState& model = parts_.model;
    model.currentBand = band;
    model.comPort = port;
    qz4t::ApplyRecords(model.table, records);
    follow(false);
    parts_.conversion.TableToForm();
    recordExchange(stepName);
}

void WholeConfiguration::replaceWithDefaults(const QString& stepName, bool lockModelMenu) {
    parts_.conversion.LoadDefaults();
    follow(lockModelMenu);
    recordExchange(stepName);
}

void WholeConfiguration::tookRead() {
    follow(true);
    parts_.conversion.TableToForm();
}

void WholeConfiguration::recordExchange(const QString& stepName) {
    if (!stepName.isEmpty()) {
        parts_.history.record(stepName);
    }
}
