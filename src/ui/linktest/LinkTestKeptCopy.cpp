// The configuration a link test keeps in its temporary file until Step 3 has written it back:
// put back into the modem by the user's own Write (as the start-up notice tells them), it is
// not needed any more either.

#include "ui/linktest/LinkTestWizard.h"

#include "core/files/ConfigFormat.h"
#include "core/model/ChannelTable.h"
#include "link/files/FileStore.h"

using namespace qz4t;

bool LinkTestWizard::HoldsKeptConfiguration(const ModelState& model, const QString& tempFile) {
    const FileStore::Read read = FileStore::readFirstField(tempFile, FileStore::Links::Refuse);
    if (!read.ok()) {
        return false;
    }
    const std::string_view text(read.bytes.constData(),
                                static_cast<std::size_t>(read.bytes.size()));
    const ParsedConfig kept = ParseConfigLine(text);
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
        FileStore::remove(tempFile_);
    }
}
