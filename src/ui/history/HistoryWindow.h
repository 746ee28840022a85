#pragma once
// The History window: the modem history newest first, filtered by port or by the distant
// modem's target address, the differences of the selected entry to the grid, and "Load into
// the grid", which it only reports (loadIntoGridRequested); whoever owns the grid loads the
// configuration as one step that can be undone. It reads the grid through the function it is
// given and knows nothing else of the main window.

#include "core/files/ConfigDocument.h"
#include "link/history/HistoryStore.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    // The grid's configuration as it is now, in the form its Write sends it.
    using CurrentTable = std::function<qz4t::Configuration()>;

    HistoryWindow(HistoryStore& store, CurrentTable currentTable, QWidget* parent = nullptr);

    // The entries listed, newest first, as the filters leave them.
    const std::vector<HistoryEntry>& listed() const { return listed_; }
    std::optional<HistoryEntry> selectedEntry() const;
    // Selects the listed entry `id`; false when it is not listed.
    bool selectEntry(qint64 id);

    // The filters as the user sets them; nullopt for all.
    void setPortFilter(std::optional<int> port);
    void setTargetFilter(std::optional<int> target);

public slots:
    // Reads the history again and lists it, keeping the selection where it can.
    void refresh();
    // The grid has changed: the differences are worked out again.
    void refreshDifferences();
    // "Load into the grid" is offered only while the link is idle.
    void setLinkIdle(bool idle);

signals:
    void loadIntoGridRequested(const HistoryEntry& entry, const qz4t::Configuration& configuration);
    // "Mark differences in the grid": the grid is to be compared with the entry.
    void compareRequested(const HistoryEntry& entry, const qz4t::Configuration& configuration);

private:
    void fillFilters();
    void fillList();
    void updateLoadButton();
    void requestLoad();
    HistoryFilter filter() const;

    HistoryStore& store_;
    CurrentTable currentTable_;
    std::vector<HistoryEntry> listed_;
    bool linkIdle_ = true;
    bool filling_ = false;

    QComboBox* portFilter_;
    QComboBox* targetFilter_;
    QTreeWidget* list_;
    QLabel* summary_;
    QTreeWidget* differences_;
    QPushButton* load_;
    QPushButton* mark_;
};
