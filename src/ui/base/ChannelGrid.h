#pragma once
// The eight-channel grid: one array of controls per column, element c belonging to channel c
// ("Channel 1" for c = 0), on two pages, "Basic" and "Advanced". The grid only holds the
// controls; what they show and how they react is decided by the model and editor layers.
// The "Advanced" page's controls are made when the page is first shown (or first reached by
// an index, which makes them): until then its columns hold none, and whoever works on its
// controls does so from advancedBuilt() on (whenAdvancedBuilt).

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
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

class ChannelGrid;

// A column of the "Advanced" page. Its index, all() and its use as a whole column make the
// page's controls when they are not made yet; built() gives them as they are (none before),
// for whatever must not make them.
template <typename Control> class AdvancedColumn {
public:
    explicit AdvancedColumn(ChannelGrid& grid) : grid_(grid) {}
    Control* operator[](std::size_t channel) const { return all()[channel]; }
    const std::array<Control*, kGridChannels>& all() const;
    operator const std::array<Control*, kGridChannels>&() const { return all(); }
    const std::array<Control*, kGridChannels>& built() const { return controls_; }

private:
    friend class ChannelGrid;
    ChannelGrid& grid_;
    std::array<Control*, kGridChannels> controls_{};
};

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
    AdvancedColumn<ClickableLabel> LabelChan2{*this};
    AdvancedColumn<QLineEdit> ItsAdr{*this};
    AdvancedColumn<QLineEdit> TarAdr{*this};
    AdvancedColumn<QLineEdit> DigAdr{*this};
    AdvancedColumn<QCheckBox> Ack{*this};
    AdvancedColumn<QCheckBox> Nak2Dte{*this};
    AdvancedColumn<QCheckBox> Add2Dte{*this};
    AdvancedColumn<QCheckBox> RxAddForTx{*this};
    AdvancedColumn<QCheckBox> Echo{*this};
    AdvancedColumn<QCheckBox> AddFromDte{*this};
    AdvancedColumn<QLineEdit> Repeat{*this};
    AdvancedColumn<QLineEdit> PwSavOff{*this};
    AdvancedColumn<QLineEdit> PwSava{*this};

    // Makes the "Advanced" page's controls (once; the page shown first does it too).
    void buildAdvancedPage();
    bool advancedPageBuilt() const { return advancedBuilt_; }
    // Runs `setUp` once the "Advanced" page's controls are made: now when they are, otherwise
    // when they are (for as long as `context` lives).
    void whenAdvancedBuilt(QObject* context, const std::function<void()>& setUp);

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

    // The text-box column of an array name ("SysCode", "RxFreq", ...), nullptr for others; the
    // "Advanced" page's as built (no controls before).
    const TextColumn* textColumn(const QString& name) const;
    // The check-box column of an array name, nullptr for others; the same.
    const CheckColumn* checkColumn(const QString& name) const;

    // The ten plain numeric columns (the frequencies excluded; the "Advanced" page's as
    // built), and their background colour.
    std::vector<const TextColumn*> numericColumns() const;
    static QColor NumericBackground(const QPalette& palette);

    // The focus stops of one page in tab order, row by row (check boxes and the parity label
    // included: the keyboard changes parity too); none on "Advanced" before it is built.
    std::vector<QWidget*> basicTabStops() const;
    std::vector<QWidget*> advancedTabStops() const;

signals:
    // The "Advanced" page's controls have just been made.
    void advancedBuilt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBasic();
    void buildAdvanced(QWidget* content);
    void followNumericBackground(const std::vector<const TextColumn*>& columns);

    QWidget* basicPage_ = nullptr;
    QWidget* advancedPage_ = nullptr;
    bool advancedBuilt_ = false;
};

template <typename Control>
const std::array<Control*, kGridChannels>& AdvancedColumn<Control>::all() const {
    grid_.buildAdvancedPage();
    return controls_;
}
