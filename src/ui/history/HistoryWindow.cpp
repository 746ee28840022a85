#include "ui/history/HistoryWindow.h"

#include "core/compare/ConfigCompare.h"
#include "ui/app/ChannelGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>

using namespace qz4t;

namespace {

enum ListColumn {
    TimeColumn,
    DirectionColumn,
    OutcomeColumn,
    PlaceColumn,
    DeviceColumn,
    BandColumn
};

QString DirectionText(LinkTransfer::Direction direction) {
    return direction == LinkTransfer::Direction::Read ? QStringLiteral("Read")
                                                      : QStringLiteral("Write");
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

HistoryWindow::HistoryWindow(HistoryStore& store, CurrentTable currentTable, QWidget* parent)
    : QWidget(parent), store_(store), currentTable_(std::move(currentTable)),
      portFilter_(new QComboBox(this)), targetFilter_(new QComboBox(this)),
      list_(new QTreeWidget(this)), summary_(new QLabel(this)), differences_(new QTreeWidget(this)),
      load_(new QPushButton(QStringLiteral("&Load into the grid"), this)),
      mark_(new QPushButton(QStringLiteral("&Mark differences in the grid"), this)) {
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(QStringLiteral("History"));

    portFilter_->setObjectName(QStringLiteral("portFilter"));
    portFilter_->setAccessibleName(QStringLiteral("Port"));
    targetFilter_->setObjectName(QStringLiteral("targetFilter"));
    targetFilter_->setAccessibleName(QStringLiteral("Target address"));
    auto* portLabel = new QLabel(QStringLiteral("&Port:"), this);
    portLabel->setBuddy(portFilter_);
    auto* targetLabel = new QLabel(QStringLiteral("&Target:"), this);
    targetLabel->setBuddy(targetFilter_);

    list_->setObjectName(QStringLiteral("historyList"));
    list_->setAccessibleName(
        QStringLiteral("Configurations read from and written to modems, newest first"));
    list_->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Direction"),
                            QStringLiteral("Outcome"), QStringLiteral("Port"),
                            QStringLiteral("Device"), QStringLiteral("Band")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    summary_->setObjectName(QStringLiteral("differenceSummary"));
    differences_->setObjectName(QStringLiteral("differenceList"));
    differences_->setAccessibleName(QStringLiteral("Differences of the entry to the grid"));
    differences_->setHeaderLabels({QStringLiteral("Channel"), QStringLiteral("Column"),
                                   QStringLiteral("In the entry"), QStringLiteral("In the grid")});
    differences_->setRootIsDecorated(false);
    load_->setObjectName(QStringLiteral("loadIntoGrid"));
    mark_->setObjectName(QStringLiteral("markInGrid"));

    auto* filters = new QHBoxLayout;
    filters->addWidget(portLabel);
    filters->addWidget(portFilter_);
    filters->addWidget(targetLabel);
    filters->addWidget(targetFilter_);
    filters->addStretch();
    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(summary_);
    lowerLayout->addWidget(differences_);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(list_);
    splitter->addWidget(lower);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(mark_);
    buttons->addWidget(load_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(splitter);
    layout->addLayout(buttons);

    connect(portFilter_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) {
            fillList();
        }
    });
    connect(targetFilter_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) {
            fillList();
        }
    });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &HistoryWindow::refreshDifferences);
    connect(list_, &QTreeWidget::itemActivated, this, [this] { requestLoad(); });
    connect(load_, &QPushButton::clicked, this, &HistoryWindow::requestLoad);
    connect(mark_, &QPushButton::clicked, this, [this] {
        const auto entry = selectedEntry();
        if (const auto config = entry ? entry->configuration() : std::nullopt) {
            emit compareRequested(*entry, *config);
        }
    });
    connect(&store_, &HistoryStore::changed, this, &HistoryWindow::refresh);
    refresh();
}

HistoryFilter HistoryWindow::filter() const {
    HistoryFilter filter;
    if (portFilter_->currentData().isValid()) {
        filter.port = portFilter_->currentData().toInt();
    }
    if (targetFilter_->currentData().isValid()) {
        filter.target = targetFilter_->currentData().toInt();
    }
    return filter;
}

void HistoryWindow::refresh() {
    store_.reload();
    fillFilters();
    fillList();
}

// The ports and targets the history holds; a filter chosen before stays chosen.
void HistoryWindow::fillFilters() {
    const HistoryFilter chosen = filter();
    std::set<int> ports;
    std::set<int> targets;
    for (const HistoryEntry& entry : store_.entries()) {
        ports.insert(entry.port);
        if (entry.remote) {
            targets.insert(entry.remoteTarget);
        }
    }
    if (chosen.port) {
        ports.insert(*chosen.port);
    }
    if (chosen.target) {
        targets.insert(*chosen.target);
    }
    filling_ = true;
    portFilter_->clear();
    portFilter_->addItem(QStringLiteral("All ports"));
    for (const int port : ports) {
        portFilter_->addItem(QStringLiteral("COM %1").arg(port), port);
    }
    targetFilter_->clear();
    targetFilter_->addItem(QStringLiteral("All modems"));
    for (const int target : targets) {
        targetFilter_->addItem(QStringLiteral("Target %1").arg(target), target);
    }
    portFilter_->setCurrentIndex(chosen.port ? portFilter_->findData(*chosen.port) : 0);
    targetFilter_->setCurrentIndex(chosen.target ? targetFilter_->findData(*chosen.target) : 0);
    filling_ = false;
}

void HistoryWindow::fillList() {
    const auto selected = selectedEntry();
    listed_ = store_.newestFirst(filter());
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (const HistoryEntry& entry : listed_) {
        auto* item = new QTreeWidgetItem(list_);
        item->setData(TimeColumn, Qt::UserRole, QVariant::fromValue(entry.id));
        item->setText(TimeColumn,
                      entry.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        item->setText(DirectionColumn, DirectionText(entry.direction));
        item->setText(OutcomeColumn, OutcomeName(entry.outcome));
        item->setText(PlaceColumn, PlaceText(entry));
        item->setText(DeviceColumn, entry.device);
        item->setText(BandColumn, QString::number(entry.band));
        item->setToolTip(OutcomeColumn, entry.message);
    }
    if (selected) {
        selectEntry(selected->id);
    }
    refreshDifferences();
}

std::optional<HistoryEntry> HistoryWindow::selectedEntry() const {
    const QList<QTreeWidgetItem*> items = list_->selectedItems();
    if (items.isEmpty()) {
        return std::nullopt;
    }
    const qint64 id = items.front()->data(TimeColumn, Qt::UserRole).toLongLong();
    for (const HistoryEntry& entry : listed_) {
        if (entry.id == id) {
            return entry;
        }
    }
    return std::nullopt;
}

bool HistoryWindow::selectEntry(qint64 id) {
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        if (item->data(TimeColumn, Qt::UserRole).toLongLong() == id) {
            list_->setCurrentItem(item);
            item->setSelected(true);
            return true;
        }
    }
    return false;
}

void HistoryWindow::setPortFilter(std::optional<int> port) {
    const int index = port ? portFilter_->findData(*port) : 0;
    portFilter_->setCurrentIndex(index < 0 ? 0 : index);
}

void HistoryWindow::setTargetFilter(std::optional<int> target) {
    const int index = target ? targetFilter_->findData(*target) : 0;
    targetFilter_->setCurrentIndex(index < 0 ? 0 : index);
}

void HistoryWindow::refreshDifferences() {
    differences_->clear();
    const auto entry = selectedEntry();
    const auto config = entry ? entry->configuration() : std::nullopt;
    if (!entry) {
        summary_->setText(QStringLiteral("Select an entry to see how it differs from the grid."));
    } else if (!config) {
        summary_->setText(QStringLiteral("The entry holds no configuration."));
    } else {
        // The grid as its Write would send it (what currentTable_ gives).
        const std::vector<qz4t::FieldDifference> found =
            qz4t::CompareConfigurations(*config, currentTable_(), false).differences;
        for (const qz4t::FieldDifference& difference : found) {
            auto* item = new QTreeWidgetItem(differences_);
            item->setText(0, difference.channel < 0
                                 ? QString()
                                 : QStringLiteral("Channel %1").arg(difference.channel + 1));
            item->setText(1, ChannelGrid::ColumnTitle(Text(difference.column)));
            item->setText(2, Text(difference.first));
            item->setText(3, Text(difference.second));
        }
        const int count = static_cast<int>(found.size());
        summary_->setText(count == 0 ? QStringLiteral("The entry is the same as the grid.")
                          : count == 1
                              ? QStringLiteral("1 field differs from the grid:")
                              : QStringLiteral("%1 fields differ from the grid:").arg(count));
    }
    summary_->setAccessibleName(summary_->text());
    updateLoadButton();
}

void HistoryWindow::setLinkIdle(bool idle) {
    linkIdle_ = idle;
    updateLoadButton();
}

void HistoryWindow::updateLoadButton() {
    const auto entry = selectedEntry();
    load_->setEnabled(linkIdle_ && entry && entry->configuration());
    mark_->setEnabled(entry && entry->configuration());
}

void HistoryWindow::requestLoad() {
    if (!load_->isEnabled()) {
        return;
    }
    const auto entry = selectedEntry();
    if (const auto config = entry ? entry->configuration() : std::nullopt) {
        emit loadIntoGridRequested(*entry, *config);
    }
}
