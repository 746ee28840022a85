// The configuration a link test keeps in its temporary file until Step 3 has written it back:
// put back into the modem by the user's own Write (as the start-up notice tells them), it is
// not needed any more either.

#include "ui/linktest/LinkTestWizard.h"

#include "core/files/ConfigFormat.h"
#include "core/model/ChannelTable.h"

#include <QFile>

using namespace qz4t;

bool LinkTestWizard::HoldsKeptConfiguration(const ModelState& model, const QString& tempFile) {
    QFile file(tempFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray contents = file.read(4096);
    const std::string_view text(contents.constData(), static_cast<std::size_t>(contents.size()));
    const ParsedConfig kept = ParseConfigLine(FirstTextField(text));
    if (kept.error != ConfigError::None || kept.band != model.currentBand) {
        return false;
    }
    // Fields 1..26 of every channel as kept; the checksums are the table's own.
    ChannelTable keptTable = model.table;
    ApplyRecords(keptTable, kept.records);
    return keptTable == model.table;
}

void LinkTestWizard::writeFinished(bool complete) {
    // The wizard's own writes (the test configuration, the restore) are its business.
    if (!complete || ownWrite_) {
        return;
    }
    if (HoldsKeptConfiguration(parts_.model, tempFile_)) {
        QFile::remove(tempFile_);
    }
}
