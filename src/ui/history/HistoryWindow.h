#pragma once
// The History window: the modem history newest first, filtered by port or by the distant
// modem's target address, the differences of the selected entry to the grid, and "Load into
// the grid", which it only reports (loadIntoGridRequested); whoever owns the grid loads the
// configuration as one step that can be undone. It reads the grid through the function it is
// given and knows nothing else of the main window.
//
// The list is a view of the store's entries by their ids: nothing is copied, and the history
// is read again only while the window is shown (a change while it is hidden is caught up with
// when it is next shown, or when it is next asked about its list).

#include "core/files/ConfigDocument.h"
#include "link/history/HistoryStore.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class HistoryListModel;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeView;
class QTreeWidget;

class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    // The grid's configuration as it is now, in the form its Write sends it.
    using CurrentTable = std::function<qz4t::Configuration()>;

    HistoryWindow(HistoryStore& store, CurrentTable currentTable, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // The ids of the entries listed, newest first, as the filters leave them.
    std::vector<qint64> listedIds();
    std::optional<HistoryEntry> selectedEntry() const;
    // Selects the listed entry `id`; false when it is not listed.
    bool selectEntry(qint64 id);

    // The filters as the user sets them; nullopt for all.
    void setPortFilter(std::optional<int> port);
    void setTargetFilter(std::optional<int> target);

    // How many times the history was read for the list (for the tests and benchmarks).
    int readings() const { return readings_; }

public slots:
    // The history may have changed: read again and listed now when the window is shown (the
    // selection kept where it can), else when it is next shown.
    void refresh();
    // The grid has changed: the differences are worked out again.
    void refreshDifferences();
    // "Load into the grid" is offered only while the link is idle.
    void setLinkIdle(bool idle);

signals:
    void loadIntoGridRequested(const HistoryEntry& entry, const qz4t::Configuration& configuration);
    // "Mark differences in the grid": the grid is to be compared with the entry.
    void compareRequested(const HistoryEntry& entry, const qz4t::Configuration& configuration);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void readAgain();
    void catchUp();
    void fillFilters();
    void fillList();
    void updateLoadButton();
    void requestLoad();
    void fitScreen();
    HistoryFilter filter() const;

    HistoryStore& store_;
    CurrentTable currentTable_;
    bool linkIdle_ = true;
    bool filling_ = false;
    bool stale_ = true;
    bool placed_ = false;
    int readings_ = 0;

    QComboBox* portFilter_;
    QComboBox* targetFilter_;
    HistoryListModel* model_;
    QTreeView* list_;
    QLabel* summary_;
    QTreeWidget* differences_;
    QPushButton* load_;
    QPushButton* mark_;
};
