/*
 * Decides whether the table differs from its baseline and keeps unsaved edits on disk meanwhile.
 * Each change of the table history reaches followAs(), which compares the recorded table with the
 * baseline in DocumentName, then either hands it to keep() or drops the kept copy, and last sets
 * the name and the mark. keep() only fills waiting_ and picks the moment; keepWaiting() does the
 * writing, called directly, by the timer, at quit or from the destructor. Opening, reading and
 * writing move the baseline first and then take the same path.
 */
#include "ui/files/EditKeeper.h"

#include "core/model/Defaults.h"
#include "link/engine/LinkTransfer.h"
#include "ui/base/UiServices.h"
#include "ui/editor/TableHistory.h"
#include "ui/files/DocumentName.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

using namespace qz4t;

namespace {

QString Where(const KeptEdits& edits) {
    switch (edits.origin) {
    case KeptEdits::Origin::File:
        return QStringLiteral("opened from the file %1").arg(edits.source);
    case KeptEdits::Origin::Modem:
        return QStringLiteral("read from or written to the modem on %1").arg(edits.source);
    case KeptEdits::Origin::StartupFill:
        break;
    }
    return QStringLiteral("started from the factory defaults");
}

// More than one channel, the band or the port differ: a step that replaces the configuration
// rather than an edit of one box.
bool ReplacesMoreThanAnEdit(const Configuration& before, const Configuration& after) {
    if (before.band != after.band || before.port != after.port) {
        return true;
    }
    // Counts channels, not fields: the break leaves a channel at its first difference. Changing
    // two fields of channel 7 gives 1 and so false; changing one field in each of channels 7 and 8
    // gives 2 and so true.
    int channels = 0;
    for (int c = 0; c < kChannelCount; ++c) {
        for (int f = ChannelNumber; f <= kRecordFields; ++f) {
            if (before.at(c, f) != after.at(c, f)) {
                ++channels;
                break;
            }
        }
    }
    return channels > 1;
}

QString When(const QDateTime& time) {
    return time.isValid() ? QLocale().toString(time.toLocalTime(), QLocale::ShortFormat)
                          : QStringLiteral("an unknown time");
}

} // namespace

EditKeeper::EditKeeper(TableHistory& history, DocumentName& name, const QString& keptPath,
                       QObject* parent)
    : QObject(parent), history_(history), name_(name) {
    setObjectName(QStringLiteral("editKeeper"));
    if (!keptPath.isEmpty()) {
        // Without a store, followAs() still sets the mark but skips all keeping, and offerKept()
        // returns false.
        store_ = std::make_unique<KeptEditsStore>(keptPath);
    }
    later_ = new QTimer(this);
    later_->setSingleShot(true);
    connect(later_, &QTimer::timeout, this, &EditKeeper::keepWaiting);
    if (QCoreApplication::instance() != nullptr) {
        // A change still waiting for the timer would be lost at quit, as the timer no longer fires
        // once the event loop has ended.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &EditKeeper::keepWaiting);
    }
    connect(&history_, &TableHistory::changed, this, &EditKeeper::follow);
}

EditKeeper::~EditKeeper() {
    keepWaiting();
}

Configuration EditKeeper::ConfigurationOf(const TableState& state) {
    return ConfigurationFromTable(state.table, state.band, state.port);
}

bool EditKeeper::modified() const {
    return name_.modified();
}

void EditKeeper::setBaseline(KeptEdits::Origin origin, const QString& source,
                             const std::optional<QString>& fileName) {
    // The baseline is taken from the same recorded state that followAs() compares next, so the
    // table comes out as unchanged. An edit not yet recorded in the history is not part of it and
    // counts as a change once recorded.
    name_.setBaseline(ConfigurationOf(history_.recorded()));
    origin_ = origin;
    source_ = source;
    sourceTime_ = QDateTime::currentDateTimeUtc();
    followAs(fileName);
}

void EditKeeper::startedFromFill() {
    setBaseline(KeptEdits::Origin::StartupFill, QString());
}

void EditKeeper::fromFile(const QString& fileName) {
    setBaseline(KeptEdits::Origin::File, fileName, fileName);
}

void EditKeeper::fromModem(const QString& place) {
    setBaseline(KeptEdits::Origin::Modem, place);
}

void EditKeeper::writtenToModem(const QString& place, const Configuration& sent) {
    // The baseline is what was sent, not the table as it stands now, so an edit recorded since
    // then still counts as modified after follow().
    name_.setBaseline(sent);
    origin_ = KeptEdits::Origin::Modem;
    source_ = place;
    sourceTime_ = QDateTime::currentDateTimeUtc();
    follow();
}

void EditKeeper::exchangeEnded(const LinkTransfer& transfer, const QString& place) {
    if (transfer.outcome != LinkTransfer::Outcome::Complete) {
        // A failed or broken off exchange leaves the baseline, the origin and the kept copy as
        // they were.
        return;
    }
    if (transfer.direction == LinkTransfer::Direction::Read) {
        fromModem(place);
    } else if (transfer.configuration) {
        writtenToModem(place, *transfer.configuration);
    }
}

void EditKeeper::follow() {
    followAs(std::nullopt);
}

void EditKeeper::followAs(const std::optional<QString>& fileName) {
    const Configuration now = ConfigurationOf(history_.recorded());
    const bool modified = now != name_.baseline();
    // Compared with the last state followed, not with the baseline, so it measures this one step.
    // It must come before followed_ is overwritten, or the two would be equal and no step would
    // count as large.
    const bool atOnce = ReplacesMoreThanAnEdit(followed_, now);
    followed_ = now;
    if (store_) {
        if (modified) {
            keep(now, atOnce);
        } else {
            // The table equals the baseline again, which an undo can bring about as well as a
            // save. The timer is stopped and the waiting copy dropped first, so that no late
            // writing brings the removed file back.
            later_->stop();
            waiting_.reset();
            if (kept_) {
                // When the removal fails, kept_ stays true and the next unchanged state tries
                // again.
                kept_ = !store_->remove();
            }
        }
    }
    // The name and the mark go in one call, so listeners never see a new file name with the old
    // mark.
    name_.setState(fileName.value_or(name_.fileName()), modified);
}

void EditKeeper::keep(const Configuration& now, bool atOnce) {
    KeptEdits edits;
    edits.setConfiguration(now);
    edits.origin = origin_;
    edits.source = source_;
    edits.sourceTime = sourceTime_;
    waiting_ = edits;
    // With no writing so far the full interval counts as passed, so the first edit is written at
    // once. If the last writing was 300 ms ago, the timer is started for the remaining 700 ms.
    const qint64 since = lastKept_.isValid() ? lastKept_.elapsed() : kKeepEveryMs;
    if (atOnce) {
        keepSoon();
    } else if (since >= kKeepEveryMs) {
        keepWaiting();
    } else if (!later_->isActive()) {
        later_->start(static_cast<int>(kKeepEveryMs - since));
    }
}

void EditKeeper::keepSoon() {
    if (waiting_) {
        // Starting a running timer again replaces its remaining time, so a writing due in 700 ms
        // moves up to the next turn of the event loop.
        later_->start(0);
    }
}

void EditKeeper::keepWaiting() {
    later_->stop();
    if (!waiting_ || !store_) {
        return;
    }
    // A failed writing must not forget a copy put on disk earlier in this run: kept_ stays true,
    // so that followAs() still removes that copy later.
    kept_ = store_->keep(*waiting_) || kept_;
    waiting_.reset();
    lastKept_.start();
}

// The start-up baseline has to be set before this is called, because the kept edits are counted
// against it. A copy that is damaged, unusable or no different from the baseline is removed
// without asking.
bool EditKeeper::offerKept(UiServices& ui) {
    if (!store_) {
        return false;
    }
    const KeptEditsStore::Loaded loaded = store_->load();
    if (loaded.state == KeptEditsStore::State::Damaged) {
        store_->remove(); // nothing in it can be brought back
        return false;
    }
    if (loaded.state != KeptEditsStore::State::Kept) {
        return false;
    }
    const KeptEdits& edits = loaded.edits;
    const auto config = edits.configuration();
    const int differing = KeptEditsStore::differingFields(edits, name_.baseline());
    if (!config || differing <= 0) {
        store_->remove();
        return false;
    }
    const QString text =
        QStringLiteral("Edits from last time were not saved or written to a modem.\n\n"
                       "Kept: %1\nThe configuration was %2.\n"
                       "%3 field(s) differ from the factory defaults shown now.\n\n"
                       "Bring these edits back?")
            .arg(When(edits.keptAt), Where(edits))
            .arg(differing);
    const UiServices::Answer answer =
        ui.messageBox(text, QStringLiteral("Unsaved edits"), UiServices::Icon::Information,
                      UiServices::Buttons::RestoreDiscard, UiServices::Answer::Yes);
    if (answer != UiServices::Answer::Yes) {
        store_->remove();
        return false;
    }
    // Starts from the recorded state and replaces only what the kept edits carry, so the rest of
    // the state stays as it is.
    TableState state = history_.recorded();
    const ChannelTable table = TableOf(*config);
    for (int c = 0; c < kChannelCount; ++c) {
        for (int f = ChannelNumber; f <= kRecordFields; ++f) {
            state.table.set(c, f, table.at(c, f));
        }
    }
    // The test needs the old band, so it comes before the band is assigned. With the same band the
    // present lock is left alone.
    if (config->band != state.band) {
        state.frequencyLocked = DefaultFrequenciesLocked(config->band);
    }
    state.band = config->band;
    state.port = config->port;
    // Where the edits came from stays their origin; the table stays changed until saved.
    origin_ = edits.origin;
    source_ = edits.source;
    sourceTime_ = edits.sourceTime;
    // The copy on disk comes from an earlier run. Marking it as kept lets followAs() remove it
    // once the table is saved or written. Like the origin above, it is set before restore(), whose
    // change is followed with these values.
    kept_ = true;
    history_.restore(state, QStringLiteral("Bring back edits from last time"));
    return true;
}
