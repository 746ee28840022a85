#include "ui/model/ModelSelection.h"

#include "core/model/Bands.h"
#include "core/model/ChannelTable.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

ModelSelection::ModelSelection(QMenu* bandselector, qz4t::ModelState& model,
                               std::function<void()> loadDefaults,
                               std::function<void()> disablePaste, std::function<bool()> idle,
                               QObject* parent)
    : QObject(parent), model_(model), loadDefaults_(std::move(loadDefaults)),
      disablePaste_(std::move(disablePaste)), idle_(std::move(idle)) {
    // One model at a time, shown as radio items; the marks themselves are set here.
    auto* group = new QActionGroup(this);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int band : qz4t::BandMenuOrder()) {
        const qz4t::BandInfo* info = qz4t::FindBand(band);
        QAction* action = bandselector->addAction(QString::fromLatin1(info->caption));
        action->setObjectName(QString::fromLatin1(info->menuItem));
        action->setCheckable(true);
        group->addAction(action);
        action->setVisible(info->shownAtStart);
        action->setEnabled(info->shownAtStart);
        connect(action, &QAction::triggered, this, [this, band] { chooseModel(band); });
        entries_[static_cast<std::size_t>(band - 1)] = action;
    }
}

void ModelSelection::CheckBandMenu() {
    for (int band = qz4t::kFirstBand; band <= qz4t::kLastBand; ++band) {
        entry(band)->setChecked(band == model_.currentBand);
    }
}

void ModelSelection::DisableModelMenu() {
    for (QAction* action : entries_) {
        action->setEnabled(false);
    }
}

void ModelSelection::chooseModel(int band) {
    // An empty idle_ counts as idle; loadDefaults_ and disablePaste_ have no such check and must
    // be set.
    if (idle_ && !idle_()) {
        CheckBandMenu(); // the entry's own click moved the check mark
        return;
    }
    // Done even for the current band, because clicking a checked entry unchecks it.
    for (int b = qz4t::kFirstBand; b <= qz4t::kLastBand; ++b) {
        entry(b)->setChecked(b == band);
    }
    if (model_.currentBand == band) {
        return;
    }
    // Set before the callbacks, which get no band as an argument.
    model_.currentBand = band;
    loadDefaults_();
    disablePaste_();
}
