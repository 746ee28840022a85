#pragma once
// The eight-channel grid: one array of controls per column, element c belonging to channel c
// ("Channel 1" for c = 0), on two pages, "Basic" and "Advanced". The grid only holds the
// controls; what they show and how they react is decided by the model and editor layers.

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class ClickableLabel;
class QCheckBox;
class QLineEdit;
class QPalette;
class QWidget;

constexpr int kGridChannels = 8;

using TextColumn = std::array<QLineEdit*, kGridChannels>;
using CheckColumn = std::array<QCheckBox*, kGridChannels>;
using LabelColumn = std::array<ClickableLabel*, kGridChannels>;

class ChannelGrid : public QObject {
    Q_OBJECT
public:
    explicit ChannelGrid(QObject* parent = nullptr);

    // The two pages, to be placed on the tabs (parented by whoever places them).
    QWidget* basicPage() const { return basicPage_; }
    QWidget* advancedPage() const { return advancedPage_; }

    // Basic page
    LabelColumn LabelChan{};
    TextColumn SysCode{};
    TextColumn RxFreq{};
    TextColumn TxFreq{};
    CheckColumn Broad{};
    CheckColumn Cts485{};
    TextColumn TimeDtx{};
    TextColumn BaudDte{};
    LabelColumn ParityLabel{};
    TextColumn BaudRadio{};
    // Advanced page
    LabelColumn LabelChan2{};
    TextColumn ItsAdr{};
    TextColumn TarAdr{};
    TextColumn DigAdr{};
    CheckColumn Ack{};
    CheckColumn Nak2Dte{};
    CheckColumn Add2Dte{};
    CheckColumn RxAddForTx{};
    CheckColumn Echo{};
    CheckColumn AddFromDte{};
    TextColumn Repeat{};
    TextColumn PwSavOff{};
    TextColumn PwSava{};

    // Where a control stands in the grid: its column's array name and its channel.
    struct Cell {
        QString column;
        int channel;
    };
    std::optional<Cell> cellOf(const QObject* control) const;

    // The grid's title of a column, by its array name ("TimeDtx": "Time DTX", "Cts485": "Flow
    // Control"), as the window names a field everywhere (undo steps, differences); also for the
    // fields without a box ("PwSavTicks", "ChannelNumber") and the configuration's "band" and
    // "port". An unknown name is given back as it is.
    static QString ColumnTitle(const QString& column);

    // The text-box column of an array name ("SysCode", "RxFreq", ...), nullptr for others.
    const TextColumn* textColumn(const QString& name) const;
    // The check-box column of an array name, nullptr for others.
    const CheckColumn* checkColumn(const QString& name) const;

    // The ten plain numeric columns (the frequencies excluded), and their background colour.
    std::vector<const TextColumn*> numericColumns() const;
    static QColor NumericBackground(const QPalette& palette);

    // The focus stops of one page in tab order, row by row (check boxes and the parity label
    // included: the keyboard changes parity too).
    std::vector<QWidget*> basicTabStops() const;
    std::vector<QWidget*> advancedTabStops() const;

private:
    void buildBasic();
    void buildAdvanced();

    QWidget* basicPage_ = nullptr;
    QWidget* advancedPage_ = nullptr;
};
