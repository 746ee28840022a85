/*
 * Keeps a list of entry ids in step with the history store and two filter boxes, and compares the
 * selected entry with the grid's configuration. A change of the store marks the window stale;
 * readAgain then reloads the store, refills the boxes and lists the ids, and catchUp puts that off
 * until the window is visible or asked about its list. Filling the list ends in
 * refreshDifferences, which also sets the two buttons. The model looks an entry up in the store
 * when a cell is wanted, and signals carry the chosen entry and its configuration out.
 */
#include "ui/history/HistoryWindow.h"

#include "core/compare/ConfigCompare.h"
#include "ui/base/ChannelGrid.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

using namespace qz4t;

namespace {

// The list's columns from left to right. The sample widths and the header titles are arrays in
// this same order, so a column added or moved here has to be added or moved there too.
enum ListColumn {
    TimeColumn,
    DirectionColumn,
    OutcomeColumn,
    PlaceColumn,
    DeviceColumn,
    // Stays the last real column: rowLine runs over the columns before it and then adds the band
    // with a word in front.
    BandColumn,
    // Not a column but their number, which sizes the arrays and ends the loops.
    ListColumns
};

QString DirectionText(LinkTransfer::Direction direction) {
    return direction == LinkTransfer::Direction::Read ? QStringLiteral("Read")
                                                      : QStringLiteral("Write");
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The one source of a cell's text: the display, the tooltips and the spoken line of a row are all
// made from it. The time is turned into local time here, and a column outside the enum gives a
// null string.
QString CellText(const HistoryEntry& entry, int column) {
    switch (column) {
    case TimeColumn:
        return entry.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case DirectionColumn:
        return DirectionText(entry.direction);
    case OutcomeColumn:
        return OutcomeName(entry.outcome);
    case PlaceColumn:
        return PlaceText(entry);
    case DeviceColumn:
        return entry.device;
    case BandColumn:
        return QString::number(entry.band);
    default:
        return {};
    }
}

// The widest text each column is made for: longer ones (a path of many folders, many
// digipeaters) are cut off at the end, and shown whole in their tooltip.
const char* const kWidestCell[ListColumns] = {
    "2026-12-31 23:59:59",           "Direction",     "unsupported band",
    "COM 16, system 63, target 255", "/dev/ttyUSB10", "Band"};

} // namespace

// The listed entries, newest first, by their ids; each row's texts are made from the store's
// entry when the view asks for them.
class HistoryListModel : public QAbstractTableModel {
public:
    // The store is held by reference, so it has to outlive the model.
    HistoryListModel(const HistoryStore& store, QObject* parent)
        : QAbstractTableModel(parent), store_(store) {}

    // Replaces all rows at once. The reset makes the view forget its selection and current row,
    // which is why fillList selects the entry again afterwards.
    void list(std::vector<qint64> ids) {
        beginResetModel();
        ids_ = std::move(ids);
        endResetModel();
    }
    const std::vector<qint64>& ids() const { return ids_; }
    // The row of an entry in the list as it is filtered now, or -1 when the filters leave it out.
    // It searches from the top, so its cost grows with the list.
    int rowOf(qint64 id) const {
        const auto found = std::find(ids_.begin(), ids_.end(), id);
        return found == ids_.end() ? -1 : static_cast<int>(found - ids_.begin());
    }
    // The store's entry of `row`; null when the store no longer holds it.
    const HistoryEntry* entryAt(int row) const {
        // A row outside the list gives null too, so data and selectedEntry need no range check of
        // their own.
        if (row < 0 || row >= static_cast<int>(ids_.size())) {
            return nullptr;
        }
        const std::vector<HistoryEntry>& entries = store_.entries();
        const qint64 id = ids_[static_cast<std::size_t>(row)];
        // Oldest first, so by rising ids.
        const auto found = std::lower_bound(
            entries.begin(), entries.end(), id,
            [](const HistoryEntry& entry, qint64 wanted) { return entry.id < wanted; });
        // lower_bound gives the first entry whose id is not below the wanted one, which may be a
        // later entry: with ids 3, 5, 9 and 6 wanted it stops at 9. Hence the test for the very
        // id.
        if (found != entries.end() && found->id == id) {
            // This points into the store's own vector, so it is for use at once and must not be
            // kept across a change of the entries; selectedEntry copies what it gets.
            return &*found;
        }
        // Should the ids not be in rising order, the binary search can miss an entry that is
        // there; this full scan still finds it, at the price of going through the whole history.
        const auto any = std::find_if(entries.begin(), entries.end(),
                                      [id](const HistoryEntry& entry) { return entry.id == id; });
        return any == entries.end() ? nullptr : &*any;
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // No row has children: a valid parent has to give 0, or the tree view would show the table
        // again below each row.
        return parent.isValid() ? 0 : static_cast<int>(ids_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : ListColumns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // An entry that has left the store before the list was filled again shows as an empty row
        // until then.
        const HistoryEntry* entry = entryAt(index.row());
        if (entry == nullptr) {
            return {};
        }
        switch (role) {
        case Qt::DisplayRole:
            return CellText(*entry, index.column());
        case Qt::ToolTipRole:
            // The outcome cell shows the short name, so its tooltip gives the entry's message; the
            // other tooltips repeat the cell in full for texts that are cut off.
            return index.column() == OutcomeColumn ? entry->message
                                                   : CellText(*entry, index.column());
        case Qt::AccessibleTextRole:
            // The focus stays in the first column (whole rows are selected): a screen reader
            // reads the row as one line there.
            return index.column() == TimeColumn ? rowLine(*entry) : QVariant();
        case Qt::UserRole:
            return QVariant::fromValue(entry->id);
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const titles[ListColumns] = {"Time", "Direction", "Outcome",
                                                        "Port", "Device",    "Band"};
        // The range is checked before titles is indexed, as the section comes from the caller.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= ListColumns) {
            return {};
        }
        return QString::fromLatin1(titles[section]);
    }

    // "2026-12-21 17:55:59, Read, complete, COM 1, /dev/ttyUSB0, band 3"
    static QString rowLine(const HistoryEntry& entry) {
        QStringList parts;
        for (int column = TimeColumn; column < BandColumn; ++column) {
            const QString text = CellText(entry, column);
            // Empty cells are left out, so an entry without a device does not leave two commas in
            // a row.
            if (!text.isEmpty()) {
                parts << text;
            }
        }
        parts << QStringLiteral("band ") + CellText(entry, BandColumn);
        return parts.join(QStringLiteral(", "));
    }

private:
    const HistoryStore& store_;
    std::vector<qint64> ids_;
};

// Builds the widgets but reads no history: stale_ starts true, so the first show, or the first
// call that asks about the list, does the reading. The store is kept by reference and has to
// outlive the window.
HistoryWindow::HistoryWindow(HistoryStore& store, CurrentTable currentTable, QWidget* parent)
    : QDialog(parent), store_(store), currentTable_(std::move(currentTable)),
      portFilter_(new QComboBox(this)), targetFilter_(new QComboBox(this)),
      model_(new HistoryListModel(store, this)), list_(new QTreeView(this)),
      summary_(new QLabel(this)), differences_(new QTreeWidget(this)),
      load_(new QPushButton(QStringLiteral("&Load into the grid"), this)),
      mark_(new QPushButton(QStringLiteral("&Mark differences in the grid"), this)) {
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(QStringLiteral("History"));
    // A window of its own beside the main window (not modal); Escape closes it.
    setModal(false);
    setSizeGripEnabled(true);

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
    list_->setModel(model_);
    list_->setRootIsDecorated(false);
    // With one height for all rows the view need not ask the model for the size of each, which
    // would have it make the texts of a long history.
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    // With one selected row at most, selectedEntry can take the first of the selected rows.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Fixed widths, made for the texts the columns hold: nothing is measured row by row.
    QHeaderView* header = list_->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    const QFontMetrics metrics(list_->font());
    const int padding = 2 * list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) +
                        metrics.horizontalAdvance(QStringLiteral("MM"));
    int listWidth = 0;
    for (int column = 0; column < ListColumns; ++column) {
        // The wider of the sample text and the title, so that neither is cut off in a new window.
        // If they measure 120 and 60 pixels and the padding is 20, the column gets 140.
        const int width =
            std::max(metrics.horizontalAdvance(QString::fromLatin1(kWidestCell[column])),
                     metrics.horizontalAdvance(
                         model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString())) +
            padding;
        header->resizeSection(column, width);
        listWidth += width;
    }

    summary_->setObjectName(QStringLiteral("differenceSummary"));
    differences_->setObjectName(QStringLiteral("differenceList"));
    differences_->setAccessibleName(QStringLiteral("Differences of the entry to the grid"));
    differences_->setHeaderLabels({QStringLiteral("Channel"), QStringLiteral("Column"),
                                   QStringLiteral("In the entry"), QStringLiteral("In the grid")});
    differences_->setRootIsDecorated(false);
    load_->setObjectName(QStringLiteral("loadIntoGrid"));
    mark_->setObjectName(QStringLiteral("markInGrid"));
    // Enter in the list loads the selected entry, as a double click does; no button takes it.
    for (QPushButton* button : {load_, mark_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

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
    // Wide enough for every column, the list's frame and its scroll bar.
    const int margins = layout->contentsMargins().left() + layout->contentsMargins().right();
    // The height is at least 480 pixels. This size takes no account of the screen; fitScreen cuts
    // it down at the first show.
    resize(listWidth + 2 * list_->frameWidth() +
               list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + margins + 4,
           std::max(sizeHint().height(), 480));

    // Clearing and filling the box changes its index as well. fillFilters sets filling_ meanwhile,
    // so the list is not filled from a half-filled box; its caller fills the list once afterwards.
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
    // This has to come after setModel, which gives the view a new selection model; a connection
    // made earlier would stay with the old one.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HistoryWindow::refreshDifferences);
    // Goes through requestLoad, so a double click or Enter is held to the same conditions as the
    // button.
    connect(list_, &QTreeView::activated, this, [this] { requestLoad(); });
    connect(load_, &QPushButton::clicked, this, &HistoryWindow::requestLoad);
    connect(mark_, &QPushButton::clicked, this, [this] {
        const auto entry = selectedEntry();
        if (const auto config = entry ? entry->configuration() : std::nullopt) {
            emit compareRequested(*entry, *config);
        }
    });
    connect(&store_, &HistoryStore::changed, this, &HistoryWindow::refresh);
    // Nothing is selected yet, so both buttons start disabled.
    updateLoadButton();
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::showEvent(QShowEvent* event) {
    if (!placed_) {
        // Set once, so a window that is closed and shown again keeps the size and place the user
        // gave it.
        placed_ = true;
        fitScreen();
    }
    // The grid may have changed while the window was hidden.
    if (stale_) {
        // No refreshDifferences is needed on this branch: readAgain reaches it through fillList.
        readAgain();
    } else {
        refreshDifferences();
    }
    QDialog::showEvent(event);
}

// The first show: no larger than the screen the main window is on, and wholly on it.
void HistoryWindow::fitScreen() {
    // The parent may be a widget inside the main window, so its top-level window is taken for the
    // screen and the centre.
    const QWidget* over = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    QScreen* screen = over != nullptr ? over->screen() : this->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect room = screen->availableGeometry();
    // Room for the window system's frame around it.
    const QSize frame(16, 48);
    // The size is cut down before the place is worked out, because std::clamp below needs an upper
    // bound that is not less than the lower one.
    resize(std::min(width(), room.width() - frame.width()),
           std::min(height(), room.height() - frame.height()));
    QRect place(QPoint(0, 0), size());
    place.moveCenter(over != nullptr ? over->frameGeometry().center() : room.center());
    // QRect::right() is left + width - 1, hence the + 1. On a screen from 0 to 1919 a window 800
    // wide may start at 1919 - 16 - 800 + 1 = 1104 at most, and with its frame it then ends
    // exactly at the edge.
    place.moveLeft(
        std::clamp(place.left(), room.left(), room.right() - frame.width() - place.width() + 1));
    place.moveTop(
        std::clamp(place.top(), room.top(), room.bottom() - frame.height() - place.height() + 1));
    move(place.topLeft());
}

// The "All" items carry no data, so their currentData is invalid and that part of the filter stays
// unset. The same holds for boxes not filled yet.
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

// Cheap while the window is hidden: several changes in a row only set the flag, and one reading
// makes up for them all.
void HistoryWindow::refresh() {
    stale_ = true;
    if (isVisible()) {
        catchUp();
    }
}

void HistoryWindow::catchUp() {
    if (stale_) {
        readAgain();
    }
}

void HistoryWindow::readAgain() {
    // Cleared before the list is filled: fillList calls selectEntry, which calls catchUp, and with
    // the flag still set that would start another reading inside this one.
    stale_ = false;
    ++readings_;
    store_.reload();
    // The boxes come first, since fillList takes its filter from what is chosen in them.
    fillFilters();
    fillList();
}

// The ports and targets the history holds; a filter chosen before stays chosen.
void HistoryWindow::fillFilters() {
    // Read before the boxes are cleared, which would lose the choice.
    const HistoryFilter chosen = filter();
    // Sets, so each number is offered once and in rising order.
    std::set<int> ports;
    std::set<int> targets;
    for (const HistoryEntry& entry : store_.entries()) {
        ports.insert(entry.port);
        // Only entries marked remote give a target; the others do not add one to the box.
        if (entry.remote) {
            targets.insert(entry.remoteTarget);
        }
    }
    // A chosen port stays in the box even when no entry has it any more. Otherwise findData below
    // would give -1 and the box would end up with nothing chosen.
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
    // Taken from the old rows, before they are replaced. The row's id is looked up in the store as
    // it is now, so an entry that has gone gives nothing to select again.
    const auto selected = selectedEntry();
    const HistoryFilter chosen = filter();
    const std::vector<HistoryEntry>& entries = store_.entries();
    std::vector<qint64> ids;
    ids.reserve(entries.size());
    // The store holds the oldest entry first, so going backwards lists the newest first.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (chosen.matches(*entry)) {
            ids.push_back(entry->id);
        }
    }
    {
        // The reset and the new selection would each work out the differences; with the signals
        // held back they are worked out once, below.
        const QSignalBlocker blocker(list_->selectionModel());
        model_->list(std::move(ids));
        if (selected) {
            selectEntry(selected->id);
        }
    }
    refreshDifferences();
}

std::vector<qint64> HistoryWindow::listedIds() {
    // A hidden window may be behind the store, so what was put off is read now.
    catchUp();
    return model_->ids();
}

std::optional<HistoryEntry> HistoryWindow::selectedEntry() const {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    const HistoryEntry* entry = rows.isEmpty() ? nullptr : model_->entryAt(rows.front().row());
    // A copy, so the caller can go on using it after the rows or the store's entries have changed.
    return entry != nullptr ? std::optional<HistoryEntry>(*entry) : std::nullopt;
}

bool HistoryWindow::selectEntry(qint64 id) {
    catchUp();
    // An entry that the filters hide is not listed: the call gives false and leaves the selection
    // as it was.
    const int row = model_->rowOf(id);
    if (row < 0) {
        return false;
    }
    // The first column is made current because that cell carries the spoken line of the whole row.
    const QModelIndex index = model_->index(row, TimeColumn);
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    list_->scrollTo(index);
    return true;
}

void HistoryWindow::setPortFilter(std::optional<int> port) {
    catchUp();
    // The "All" item is at 0, and a port not in the box (findData gives -1) falls back on it. The
    // list is filled by the box's own signal, which comes only if the index really changes.
    const int index = port ? portFilter_->findData(*port) : 0;
    portFilter_->setCurrentIndex(index < 0 ? 0 : index);
}

void HistoryWindow::setTargetFilter(std::optional<int> target) {
    catchUp();
    const int index = target ? targetFilter_->findData(*target) : 0;
    targetFilter_->setCurrentIndex(index < 0 ? 0 : index);
}

void HistoryWindow::refreshDifferences() {
    // Cleared first, so that an entry without a configuration, or no selection, leaves no
    // differences of an earlier one behind.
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
            // Channels count from 0 inside and from 1 on screen: channel 0 is shown as "Channel
            // 1". A negative number marks a field that belongs to no channel, and its cell stays
            // empty.
            item->setText(0, difference.channel < 0
                                 ? QString()
                                 : QStringLiteral("Channel %1").arg(difference.channel + 1));
            item->setText(1, ChannelGrid::ColumnTitle(Text(difference.column)));
            // first and second follow the order of the arguments above: the entry's value, then
            // the grid's.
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
    // Loading needs an idle link and an entry that holds a configuration; marking needs just the
    // configuration, so it stays possible during a transfer.
    load_->setEnabled(linkIdle_ && entry && entry->configuration());
    mark_->setEnabled(entry && entry->configuration());
}

void HistoryWindow::requestLoad() {
    // Activating a row in the list gets here whatever the button's state, so the state is checked
    // again.
    if (!load_->isEnabled()) {
        return;
    }
    const auto entry = selectedEntry();
    if (const auto config = entry ? entry->configuration() : std::nullopt) {
        emit loadIntoGridRequested(*entry, *config);
    }
}
