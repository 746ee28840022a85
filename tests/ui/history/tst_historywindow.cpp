// The History window on its own: the list newest first and its filters, the differences of
// the selected entry to the grid, "Load into the grid" as a request, an entry added while
// the window is open or hidden, and the window as a screen reader and the screen take it.

#include "ui/history/HistoryWindow.h"

#include "core/model/ChannelTable.h"

#include <QAccessible>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

using namespace qz4t;

namespace {

// A target above 0 makes the entry a remote one; with 0 it counts as local, whatever remoteTarget
// holds. The configuration is the default of band 3 with only channel 1's system code changed, so
// two entries differ in that one field at most, and the code has to fit 0..255. No id is set here:
// the tests count on the store numbering the entries from 1 in the order they are appended.
HistoryEntry Entry(LinkTransfer::Direction direction, int port, int target, int sysCode) {
    HistoryEntry entry;
    entry.direction = direction;
    entry.port = port;
    entry.device = QStringLiteral("/dev/ttyUSB%1").arg(port);
    entry.remote = target > 0;
    entry.remoteSystem = 1;
    entry.remoteTarget = target;
    Configuration config = DefaultConfiguration(3);
    config.set(0, SysCodeField, static_cast<std::uint8_t>(sysCode));
    entry.setConfiguration(config);
    return entry;
}

// Copied into a QList<qint64> so that both sides of QCOMPARE have the same type as the lists
// written out in the tests.
QList<qint64> ListedIds(HistoryWindow& window) {
    QList<qint64> ids;
    for (const qint64 id : window.listedIds()) {
        ids << id;
    }
    return ids;
}

// Read through the model and not from the painted view, so it works for a window that has not been
// shown.
QString Cell(const QTreeView* list, int row, int column) {
    return list->model()->index(row, column).data().toString();
}

// One string for each top-level row, with the cells joined by a bar. An empty cell keeps its
// place: a difference that belongs to no channel starts with the bar, as in "|Model (band)|3|4".
QStringList Rows(const QTreeWidget* tree) {
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < tree->columnCount(); ++c) {
            cells << tree->topLevelItem(i)->text(c);
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Each test builds its own window over the shared store_ and hands it a function that returns a
// copy of grid_. A test can therefore change grid_ at any time, but the window sees the change
// only when it calls that function again. dir_ is declared before store_, so the folder outlives
// the store that writes in it.
class TestHistoryWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Replaced by init() before each test. The windows are locals of the tests, so none of them is
    // left pointing to the old store.
    std::unique_ptr<HistoryStore> store_;
    Configuration grid_;

private slots:
    // Runs before each test and fixes the ids they rely on: 1 is a local read on COM 1, 2 a write
    // to target 20 on COM 2, 3 a read of target 30 on COM 2, 4 a local write on COM 1. A failed
    // check here skips the test.
    void init() {
        QVERIFY(dir_.isValid());
        // The folder is shared by all tests, so the history of the previous one has to go before
        // the new store is made; otherwise the lists and ids would not start afresh.
        QFile::remove(dir_.filePath("history.jsonl"));
        store_ = std::make_unique<HistoryStore>(dir_.filePath("history.jsonl"));
        QVERIFY(store_->append(Entry(LinkTransfer::Direction::Read, 1, 0, 1)));
        QVERIFY(store_->append(Entry(LinkTransfer::Direction::Write, 2, 20, 5)));
        QVERIFY(store_->append(Entry(LinkTransfer::Direction::Read, 2, 30, 6)));
        QVERIFY(store_->append(Entry(LinkTransfer::Direction::Write, 1, 0, 7)));
        grid_ = DefaultConfiguration(3);
        // The same system code as entry 2, which makes that entry equal to the grid, while entry 3
        // (code 6) differs in one field.
        grid_.set(0, SysCodeField, 5);
    }

    void listsNewestFirstAndFilters() {
        HistoryWindow window(*store_, [this] { return grid_; });
        QCOMPARE(ListedIds(window), (QList<qint64>{4, 3, 2, 1}));
        auto* list = window.findChild<QTreeView*>("historyList");
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount(), 4);
        // Row 1 is the second newest, entry 3.
        QCOMPARE(Cell(list, 1, 1), QStringLiteral("Read"));
        QCOMPARE(Cell(list, 1, 3), QStringLiteral("COM 2, system 1, target 30"));
        QCOMPARE(Cell(list, 1, 4), QStringLiteral("/dev/ttyUSB2"));

        auto* ports = window.findChild<QComboBox*>("portFilter");
        auto* targets = window.findChild<QComboBox*>("targetFilter");
        QCOMPARE(ports->count(), 3);   // all, COM 1, COM 2
        QCOMPARE(targets->count(), 3); // all, 20, 30
        ports->setCurrentIndex(ports->findText("COM 2"));
        QCOMPARE(ListedIds(window), (QList<qint64>{3, 2}));
        // The filters add up: COM 2 is still chosen in the box, and of its entries 3 and 2 only 2
        // went to target 20.
        window.setTargetFilter(20);
        QCOMPARE(ListedIds(window), (QList<qint64>{2}));
        // Target 20 still holds, and both entries of COM 1 are local, so nothing is left.
        window.setPortFilter(1);
        QCOMPARE(ListedIds(window), QList<qint64>{});
        window.setPortFilter(std::nullopt);
        window.setTargetFilter(std::nullopt);
        QCOMPARE(list->model()->rowCount(), 4);
    }

    void showsTheDifferencesToTheGrid() {
        HistoryWindow window(*store_, [this] { return grid_; });
        auto* differences = window.findChild<QTreeWidget*>("differenceList");
        auto* summary = window.findChild<QLabel*>("differenceSummary");
        QVERIFY(differences && summary);
        QCOMPARE(differences->topLevelItemCount(), 0);
        QVERIFY(window.selectEntry(3));
        // The entry's value comes before the grid's: 6 in entry 3, 5 in the grid.
        QCOMPARE(Rows(differences), QStringList{"Channel 1|System Code|6|5"});
        QCOMPARE(summary->text(), QStringLiteral("1 field differs from the grid:"));
        QVERIFY(window.selectEntry(2));
        QCOMPARE(differences->topLevelItemCount(), 0);
        QCOMPARE(summary->text(), QStringLiteral("The entry is the same as the grid."));
        grid_.band = 4;
        // Channels count from 0 in the table and from 1 in the list, so index 3 shows as "Channel
        // 4".
        grid_.set(3, RepeatField, 2);
        // Nothing tells the window that grid_ has changed, so it must be asked to compare again;
        // entry 2 is still the selected one.
        window.refreshDifferences();
        QCOMPARE(Rows(differences), (QStringList{"|Model (band)|3|4", "Channel 4|Repetition|5|2"}));
    }

    void loadIntoTheGridIsRequested() {
        HistoryWindow window(*store_, [this] { return grid_; });
        QSignalSpy requests(&window, &HistoryWindow::loadIntoGridRequested);
        auto* load = window.findChild<QPushButton*>("loadIntoGrid");
        QVERIFY(load);
        QVERIFY(!load->isEnabled());
        QVERIFY(window.selectEntry(1));
        QVERIFY(load->isEnabled());
        window.setLinkIdle(false);
        QVERIFY(!load->isEnabled());
        // A click on a disabled button emits nothing, so a busy link lets no request through even
        // with an entry selected.
        load->click();
        QCOMPARE(requests.count(), 0);
        window.setLinkIdle(true);
        load->click();
        QCOMPARE(requests.count(), 1);
        // The request carries both the entry and its configuration; entry 1 was made with system
        // code 1.
        const auto entry = requests[0][0].value<HistoryEntry>();
        const auto config = requests[0][1].value<Configuration>();
        QCOMPARE(entry.id, qint64(1));
        QCOMPARE(int(config.at(0, SysCodeField)), 1);
    }

    // An entry recorded while the window is open shows at once; the selection stays.
    void newEntryShowsAtOnce() {
        HistoryWindow window(*store_, [this] { return grid_; });
        window.setPortFilter(2);
        QVERIFY(window.selectEntry(2));
        // Passes the port filter, so it is listed as 5 above 3 and 2. Its target is new, which
        // takes the target box from 3 to 4 choices: all, 20, 30, 40.
        QVERIFY(store_->append(Entry(LinkTransfer::Direction::Read, 2, 40, 9)));
        QCOMPARE(ListedIds(window), (QList<qint64>{5, 3, 2}));
        QCOMPARE(window.selectedEntry()->id, qint64(2));
        QCOMPARE(window.findChild<QComboBox*>("targetFilter")->count(), 4);
        QCOMPARE(window.findChild<QComboBox*>("portFilter")->currentText(),
                 QStringLiteral("COM 2"));
    }

    // Entries recorded while the window is hidden are not read until it is shown again.
    void readsTheHistoryOnlyWhileShown() {
        HistoryWindow window(*store_, [this] { return grid_; });
        QCOMPARE(window.readings(), 0);
        window.show();
        QCOMPARE(window.readings(), 1);
        QVERIFY(store_->append(Entry(LinkTransfer::Direction::Read, 1, 0, 2)));
        QCOMPARE(window.readings(), 2);
        window.hide();
        // Three entries while hidden cost a single reading at the next show, from 2 to 3, and not
        // one each.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(store_->append(Entry(LinkTransfer::Direction::Write, 1, 0, 3)));
        }
        QCOMPARE(window.readings(), 2);
        window.show();
        QCOMPARE(window.readings(), 3);
        // Four entries from init(), one added while shown and three while hidden make 8 the newest
        // id.
        QCOMPARE(ListedIds(window).front(), qint64(8));
        // The differences follow a grid changed while the window was hidden.
        QVERIFY(window.selectEntry(3));
        auto* summary = window.findChild<QLabel*>("differenceSummary");
        QCOMPARE(summary->text(), QStringLiteral("1 field differs from the grid:"));
        window.hide();
        // Now equal to entry 3, which is still selected. Showing the window must compare again by
        // itself, as refreshDifferences() is not called.
        grid_.set(0, SysCodeField, 6);
        window.show();
        QCOMPARE(summary->text(), QStringLiteral("The entry is the same as the grid."));
        auto* list = window.findChild<QTreeView*>("historyList");
        QCOMPARE(list->model()->rowCount(), 8);
    }

    // A dialog to a screen reader, each row one line, closed by Escape.
    void aScreenReaderFindsADialogOfOneLineRows() {
        HistoryWindow window(*store_, [this] { return grid_; });
        window.show();
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&window);
        QVERIFY(dialog);
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        auto* list = window.findChild<QTreeView*>("historyList");
        QVERIFY(window.selectEntry(3));
        QCOMPARE(list->currentIndex().column(), 0);
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
        QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
        QVERIFY(table);
        // The cell in column 0 of entry 3's row; its name has to speak for the whole row, which is
        // why the current index must stand in column 0 too.
        QAccessibleInterface* cell = table->cellAt(1, 0);
        QVERIFY(cell);
        const QString line = cell->text(QAccessible::Name);
        QCOMPARE(line,
                 Cell(list, 1, 0) + QStringLiteral(", Read, complete, COM 2, system 1, target 30, "
                                                   "/dev/ttyUSB2, band 3"));
        // Sent to the list, which has to let the key pass on to the dialog for it to close.
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    // Port, device and band are not cut off; the window opens wholly on the screen, also when
    // the main window stands at the screen's edge.
    void opensWhollyOnTheScreenWithNothingCutOff() {
        QWidget main;
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        // The main window is 300 by 200 but starts about 150 and 100 pixels from the corner, so
        // half of its width and height lies beyond the available area. A window simply placed over
        // it would stick out as well.
        main.setGeometry(room.right() - 150, room.bottom() - 100, 300, 200);
        main.show();
        HistoryWindow window(
            *store_, [this] { return grid_; }, &main);
        window.show();
        QVERIFY(room.contains(window.frameGeometry()));
        auto* list = window.findChild<QTreeView*>("historyList");
        const QFontMetrics metrics(list->font());
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            // Port, device and band.
            for (const int column : {3, 4, 5}) {
                QVERIFY2(metrics.horizontalAdvance(Cell(list, row, column)) <
                             list->header()->sectionSize(column),
                         qPrintable(Cell(list, row, column)));
            }
        }
        // The columns together fit the visible width, so none has to be scrolled to.
        QVERIFY(list->header()->length() <= list->viewport()->width());
    }
};

QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"
