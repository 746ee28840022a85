/*
 * Builds the channel table as two pages, one row of controls per channel, and finds controls and
 * columns by name for the code that works on them. The basic page is built with the object; the
 * advanced page stays empty until its first Show event, which builds its controls and then emits
 * advancedBuilt. Code that needs the advanced controls goes through whenAdvancedBuilt, which works
 * before and after that moment. Each control carries its column as object name and its channel as
 * a property, and cellOf turns these back into a cell.
 */
#include "ui/base/ChannelGrid.h"

#include "ui/base/Accessibility.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/Theme.h"

#include <QApplication>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

namespace {

// Holds the channel counted from 0, as the column arrays are indexed.
constexpr const char* kChannelProperty = "channel";

// Channels count from 0 in the code and from 1 on screen: channel 0 is "Channel 1".
QString rowLabel(int channel) {
    return QStringLiteral("Channel %1").arg(channel + 1);
}

// The object name is the column's name and is the same in every row, so it takes the channel
// property as well to tell one control from another. The spoken name joins both, as in "RX Freq.,
// Channel 3" for channel 2.
void nameControl(QWidget* control, const char* arrayName, const QString& columnName, int channel) {
    control->setObjectName(QString::fromLatin1(arrayName));
    control->setProperty(kChannelProperty, channel);
    control->setAccessibleName(columnName + QStringLiteral(", ") + rowLabel(channel));
}

QLineEdit* makeTextBox(QWidget* parent, const char* arrayName, const QString& columnName,
                       int channel, int maxLength, int width) {
    // Empty until its row is painted into it, so that no text is laid out twice at start.
    auto* box = new QLineEdit(parent);
    nameControl(box, arrayName, columnName, channel);
    box->setMaxLength(maxLength);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(width);
    return box;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* arrayName, const QString& columnName,
                        int channel) {
    auto* box = new QCheckBox(parent);
    nameControl(box, arrayName, columnName, channel);
    return box;
}

ClickableLabel* makeRowLabel(QWidget* parent, const char* arrayName, int channel) {
    auto* label = new ClickableLabel(rowLabel(channel), parent);
    label->setObjectName(QString::fromLatin1(arrayName));
    label->setProperty(kChannelProperty, channel);
    label->setAccessibleName(rowLabel(channel));
    return label;
}

QLabel* makeHeader(QWidget* parent, const QString& text) {
    auto* header = new QLabel(text, parent);
    header->setAlignment(Qt::AlignCenter);
    return header;
}

// Two check boxes stacked in one grid cell (the upper one above the row line).
QWidget* stacked(QWidget* parent, QWidget* upper, QWidget* lower) {
    // The boxes come in as children of the page and are moved into the cell, which then owns them
    // and places them with its own layout.
    auto* cell = new QWidget(parent);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    upper->setParent(cell);
    lower->setParent(cell);
    layout->addWidget(upper, 0, Qt::AlignHCenter);
    layout->addWidget(lower, 0, Qt::AlignHCenter);
    return cell;
}

} // namespace

// Both pages are made without a parent and get one when they are put into a window. The basic
// boxes must exist before their background is set, so buildBasic comes first.
ChannelGrid::ChannelGrid(QObject* parent) : QObject(parent) {
    buildBasic();
    followNumericBackground({&SysCode, &TimeDtx, &BaudDte, &BaudRadio});
    // The "Advanced" page is an empty page until it is first shown.
    advancedPage_ = new QWidget;
    advancedPage_->setObjectName(QStringLiteral("AdvancedGrid"));
    auto* layout = new QVBoxLayout(advancedPage_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The filter waits for the page's first Show event; buildAdvancedPage takes it off again.
    advancedPage_->installEventFilter(this);
}

// The boxes of the columns given must already exist, as each is used here. That is why the basic
// and the advanced columns are passed in two separate calls, each after its page was built.
void ChannelGrid::followNumericBackground(const std::vector<const TextColumn*>& columns) {
    // The ten plain numeric columns have the desktop's colour of inactive window borders as
    // their background (the frequency columns keep the ordinary one), also after the desktop's
    // theme changes.
    for (const TextColumn* column : columns) {
        for (QLineEdit* box : *column) {
            Theme::Follow(box, [box] {
                // Starts from the box's own palette and replaces the Base colour only, so its
                // other colours stay as they were. The new colour is taken from the application's
                // palette each time this runs.
                QPalette palette = box->palette();
                palette.setColor(QPalette::Base, NumericBackground(QApplication::palette()));
                box->setPalette(palette);
            });
        }
    }
}

// The event is only watched: it goes on to the base class, and the page is shown as usual.
bool ChannelGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == advancedPage_ && event->type() == QEvent::Show) {
        buildAdvancedPage();
    }
    return QObject::eventFilter(watched, event);
}

// Runs its work once; a later call returns at once. The flag is set before advancedBuilt is
// emitted, so that the receivers of the signal already get the full list from advancedTabStops,
// and a whenAdvancedBuilt called from one of them runs directly instead of waiting for a signal
// that will not come again.
void ChannelGrid::buildAdvancedPage() {
    if (advancedBuilt_) {
        return;
    }
    advancedBuilt_ = true;
    advancedPage_->removeEventFilter(this);
    // The page already has a layout, and a widget can have only one, so the controls and their
    // grid go into a widget of their own inside it.
    auto* content = new QWidget(advancedPage_);
    buildAdvanced(content);
    followNumericBackground({&ItsAdr.built(), &TarAdr.built(), &DigAdr.built(), &Repeat.built(),
                             &PwSavOff.built(), &PwSava.built()});
    advancedPage_->layout()->addWidget(content);
    // Those who work on the page's controls take them before it is painted.
    emit advancedBuilt();
    // A child made after its parent became visible stays hidden until it is shown itself. If the
    // page is not visible yet, showing the page shows the content with it.
    if (advancedPage_->isVisible()) {
        content->show();
        // Laid out at once, not at the next turn of the event loop: the page is on screen.
        advancedPage_->layout()->activate();
    }
}

// Runs setUp exactly once if the page is ever built: at once when it is there already, else on the
// signal. If the context is destroyed before that, the connection goes with it and setUp is not
// run, so the context should be an object that lives as long as what setUp uses.
void ChannelGrid::whenAdvancedBuilt(QObject* context, const std::function<void()>& setUp) {
    if (advancedBuilt_) {
        setUp();
    } else {
        connect(this, &ChannelGrid::advancedBuilt, context, setUp);
    }
}

QColor ChannelGrid::NumericBackground(const QPalette& palette) {
    return palette.color(QPalette::Inactive, QPalette::Window);
}

// These are the columns given to the two followNumericBackground calls. A numeric column added
// there belongs in this list too, and the other way round.
std::vector<const TextColumn*> ChannelGrid::numericColumns() const {
    return {&SysCode,        &TimeDtx,        &BaudDte,        &BaudRadio,        &ItsAdr.built(),
            &TarAdr.built(), &DigAdr.built(), &Repeat.built(), &PwSavOff.built(), &PwSava.built()};
}

void ChannelGrid::buildBasic() {
    basicPage_ = new QWidget;
    basicPage_->setObjectName(QStringLiteral("BasicGrid"));
    auto* grid = new QGridLayout(basicPage_);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    const QStringList headers{QString(),
                              QStringLiteral("System Code"),
                              QStringLiteral("RX Freq."),
                              QStringLiteral("TX Freq."),
                              QStringLiteral("Broad."),
                              QStringLiteral("Flow\nControl"),
                              QStringLiteral("Time DTX"),
                              QStringLiteral("Baud Rate DTE /\nParity"),
                              QStringLiteral("Baud Rate\nRadio")};
    // The index in the list is the grid column. Column 0 holds the row labels and has no heading,
    // so its entry is empty and the loop starts at 1.
    for (int col = 1; col < headers.size(); ++col) {
        grid->addWidget(makeHeader(basicPage_, headers[col]), 0, col);
    }
    // Row 0 is taken by the headings, so channel c stands in row c + 1. The array names passed
    // below are also the keys that ColumnTitle, textColumn and checkColumn look up; renaming one
    // means changing it there as well.
    for (int c = 0; c < kGridChannels; ++c) {
        const int row = c + 1;
        LabelChan[c] = makeRowLabel(basicPage_, "LabelChan", c);
        SysCode[c] = makeTextBox(basicPage_, "SysCode", QStringLiteral("System Code"), c, 3, 50);
        RxFreq[c] = makeTextBox(basicPage_, "RxFreq", QStringLiteral("RX Freq."), c, 10, 100);
        TxFreq[c] = makeTextBox(basicPage_, "TxFreq", QStringLiteral("TX Freq."), c, 10, 100);
        Broad[c] = makeCheckBox(basicPage_, "Broad", QStringLiteral("Broad."), c);
        Cts485[c] = makeCheckBox(basicPage_, "Cts485", QStringLiteral("Flow Control"), c);
        TimeDtx[c] = makeTextBox(basicPage_, "TimeDtx", QStringLiteral("Time DTX"), c, 3, 50);
        BaudDte[c] = makeTextBox(basicPage_, "BaudDte", QStringLiteral("Baud Rate DTE"), c, 5, 60);
        // Made without the helpers, so the object name and the channel that cellOf relies on are
        // set by hand. The letter is only a starting text.
        ParityLabel[c] = new ClickableLabel(QStringLiteral("E"), basicPage_);
        ParityLabel[c]->setObjectName(QStringLiteral("ParityLabel"));
        ParityLabel[c]->setProperty(kChannelProperty, c);
        // Its letter is spoken with its name; Space changes it as a click does.
        MarkValueLabel(ParityLabel[c], QStringLiteral("Parity, ") + rowLabel(c), true);
        ParityLabel[c]->setPressableByKeys(true);
        ParityLabel[c]->setFrameShape(QFrame::Box);
        ParityLabel[c]->setAlignment(Qt::AlignCenter);
        ParityLabel[c]->setFixedWidth(22);
        BaudRadio[c] =
            makeTextBox(basicPage_, "BaudRadio", QStringLiteral("Baud Rate Radio"), c, 4, 55);

        // The baud rate and the parity letter share one grid column under one heading, so both are
        // moved into a small widget that keeps them side by side.
        auto* dte = new QWidget(basicPage_);
        auto* dteLayout = new QHBoxLayout(dte);
        dteLayout->setContentsMargins(0, 0, 0, 0);
        dteLayout->setSpacing(4);
        BaudDte[c]->setParent(dte);
        ParityLabel[c]->setParent(dte);
        dteLayout->addWidget(BaudDte[c]);
        dteLayout->addWidget(ParityLabel[c]);

        grid->addWidget(LabelChan[c], row, 0);
        grid->addWidget(SysCode[c], row, 1, Qt::AlignHCenter);
        grid->addWidget(RxFreq[c], row, 2, Qt::AlignHCenter);
        grid->addWidget(TxFreq[c], row, 3, Qt::AlignHCenter);
        grid->addWidget(Broad[c], row, 4, Qt::AlignHCenter);
        grid->addWidget(Cts485[c], row, 5, Qt::AlignHCenter);
        grid->addWidget(TimeDtx[c], row, 6, Qt::AlignHCenter);
        grid->addWidget(dte, row, 7, Qt::AlignHCenter);
        grid->addWidget(BaudRadio[c], row, 8, Qt::AlignHCenter);
    }
    // The empty row below the last channel takes all spare height, so the channel rows stay
    // together at the top when the window grows.
    grid->setRowStretch(kGridChannels + 1, 1);
}

// Fills the controls_ arrays directly, while the other methods here read the same columns through
// built(). The page passed in must not have a layout yet, as the grid becomes its layout.
void ChannelGrid::buildAdvanced(QWidget* page) {
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(4);
    const QStringList headers{QString(),
                              QStringLiteral("Its Addr"),
                              QStringLiteral("Target"),
                              QStringLiteral("Digip."),
                              QStringLiteral("ACK\nNak to Dte"),
                              QStringLiteral("Addr to Dte\nRx Addr for Tx"),
                              QStringLiteral("Echo\nAddr from Dte"),
                              QStringLiteral("Repetition"),
                              QStringLiteral("PwsavOff"),
                              QStringLiteral("PwSava")};
    for (int col = 1; col < headers.size(); ++col) {
        grid->addWidget(makeHeader(page, headers[col]), 0, col);
    }
    for (int c = 0; c < kGridChannels; ++c) {
        const int row = c + 1;
        LabelChan2.controls_[c] = makeRowLabel(page, "LabelChan2", c);
        ItsAdr.controls_[c] = makeTextBox(page, "ItsAdr", QStringLiteral("Its Addr"), c, 3, 50);
        TarAdr.controls_[c] = makeTextBox(page, "TarAdr", QStringLiteral("Target"), c, 3, 50);
        DigAdr.controls_[c] = makeTextBox(page, "DigAdr", QStringLiteral("Digip."), c, 3, 50);
        Ack.controls_[c] = makeCheckBox(page, "Ack", QStringLiteral("ACK"), c);
        Nak2Dte.controls_[c] = makeCheckBox(page, "Nak2Dte", QStringLiteral("Nak to Dte"), c);
        Add2Dte.controls_[c] = makeCheckBox(page, "Add2Dte", QStringLiteral("Addr to Dte"), c);
        RxAddForTx.controls_[c] =
            makeCheckBox(page, "RxAddForTx", QStringLiteral("Rx Addr for Tx"), c);
        Echo.controls_[c] = makeCheckBox(page, "Echo", QStringLiteral("Echo"), c);
        AddFromDte.controls_[c] =
            makeCheckBox(page, "AddFromDte", QStringLiteral("Addr from Dte"), c);
        Repeat.controls_[c] = makeTextBox(page, "Repeat", QStringLiteral("Repetition"), c, 3, 50);
        PwSavOff.controls_[c] = makeTextBox(page, "PwSavOff", QStringLiteral("PwsavOff"), c, 3, 50);
        PwSava.controls_[c] = makeTextBox(page, "PwSava", QStringLiteral("PwSava"), c, 3, 50);

        grid->addWidget(LabelChan2.controls_[c], row, 0);
        grid->addWidget(ItsAdr.controls_[c], row, 1, Qt::AlignHCenter);
        grid->addWidget(TarAdr.controls_[c], row, 2, Qt::AlignHCenter);
        grid->addWidget(DigAdr.controls_[c], row, 3, Qt::AlignHCenter);
        // The upper box belongs to the first line of the two-line heading and the lower box to the
        // second: ACK above Nak to Dte. The next two columns follow the same order.
        grid->addWidget(stacked(page, Ack.controls_[c], Nak2Dte.controls_[c]), row, 4,
                        Qt::AlignHCenter);
        grid->addWidget(stacked(page, Add2Dte.controls_[c], RxAddForTx.controls_[c]), row, 5,
                        Qt::AlignHCenter);
        grid->addWidget(stacked(page, Echo.controls_[c], AddFromDte.controls_[c]), row, 6,
                        Qt::AlignHCenter);
        grid->addWidget(Repeat.controls_[c], row, 7, Qt::AlignHCenter);
        grid->addWidget(PwSavOff.controls_[c], row, 8, Qt::AlignHCenter);
        grid->addWidget(PwSava.controls_[c], row, 9, Qt::AlignHCenter);
    }
    grid->setRowStretch(kGridChannels + 1, 1);
}

// The RX frequency box in the third row gives {"RxFreq", 2}. A null control, or one that never got
// the channel property, gives no cell. The row labels carry the property too, so they do give one,
// under their own array names.
std::optional<ChannelGrid::Cell> ChannelGrid::cellOf(const QObject* control) const {
    if (!control) {
        return std::nullopt;
    }
    const QVariant channel = control->property(kChannelProperty);
    if (!channel.isValid()) {
        return std::nullopt;
    }
    return Cell{control->objectName(), channel.toInt()};
}

// Covers more than the grid: a few names such as "band" and "port" belong to no column here. A
// name that is not in the table comes back unchanged, so the caller gets a text in any case.
QString ChannelGrid::ColumnTitle(const QString& column) {
    static const std::pair<const char*, const char*> titles[] = {
        {"SysCode", "System Code"},
        {"RxFreq", "RX Freq."},
        {"TxFreq", "TX Freq."},
        {"Broad", "Broad."},
        {"Cts485", "Flow Control"},
        {"TimeDtx", "Time DTX"},
        {"BaudDte", "Baud Rate DTE"},
        {"ParityLabel", "Parity"},
        {"BaudRadio", "Baud Rate Radio"},
        {"ItsAdr", "Its Addr"},
        {"TarAdr", "Target"},
        {"DigAdr", "Digip."},
        {"Ack", "ACK"},
        {"Nak2Dte", "Nak to Dte"},
        {"Add2Dte", "Addr to Dte"},
        {"RxAddForTx", "Rx Addr for Tx"},
        {"Echo", "Echo"},
        {"AddFromDte", "Addr from Dte"},
        {"Repeat", "Repetition"},
        {"PwSavOff", "PwsavOff"},
        {"PwSava", "PwSava"},
        {"PwSavTicks", "Power-save ticks"},
        {"ChannelNumber", "Channel number"},
        {"band", "Model (band)"},
        {"port", "Serial port"},
    };
    for (const auto& [name, title] : titles) {
        if (column == QLatin1String(name)) {
            return QString::fromLatin1(title);
        }
    }
    return column;
}

// The table is built on each call, not kept static, because it holds the addresses of this
// object's own columns. The pointer returned is valid as long as the grid is. Check box columns,
// the parity column and unknown names give null, so the result must be tested; the comparison is
// exact, upper and lower case included.
const TextColumn* ChannelGrid::textColumn(const QString& name) const {
    const std::pair<const char*, const TextColumn*> columns[] = {
        {"SysCode", &SysCode},
        {"RxFreq", &RxFreq},
        {"TxFreq", &TxFreq},
        {"TimeDtx", &TimeDtx},
        {"BaudDte", &BaudDte},
        {"BaudRadio", &BaudRadio},
        {"ItsAdr", &ItsAdr.built()},
        {"TarAdr", &TarAdr.built()},
        {"DigAdr", &DigAdr.built()},
        {"Repeat", &Repeat.built()},
        {"PwSavOff", &PwSavOff.built()},
        {"PwSava", &PwSava.built()},
    };
    for (const auto& [columnName, column] : columns) {
        if (name == QLatin1String(columnName)) {
            return column;
        }
    }
    return nullptr;
}

// The counterpart of textColumn for check boxes, with null for any other name. The parity column
// is found by neither, as it consists of labels.
const CheckColumn* ChannelGrid::checkColumn(const QString& name) const {
    const std::pair<const char*, const CheckColumn*> columns[] = {
        {"Broad", &Broad},
        {"Cts485", &Cts485},
        {"Ack", &Ack.built()},
        {"Nak2Dte", &Nak2Dte.built()},
        {"Add2Dte", &Add2Dte.built()},
        {"RxAddForTx", &RxAddForTx.built()},
        {"Echo", &Echo.built()},
        {"AddFromDte", &AddFromDte.built()},
    };
    for (const auto& [columnName, column] : columns) {
        if (name == QLatin1String(columnName)) {
            return column;
        }
    }
    return nullptr;
}

// Goes along each row from left to right before moving to the next channel, so Tab follows the
// screen. The row labels are left out, but the parity label is a stop because it can be pressed by
// key.
std::vector<QWidget*> ChannelGrid::basicTabStops() const {
    std::vector<QWidget*> stops;
    for (int c = 0; c < kGridChannels; ++c) {
        stops.insert(stops.end(), {SysCode[c], RxFreq[c], TxFreq[c], Broad[c], Cts485[c],
                                   TimeDtx[c], BaudDte[c], ParityLabel[c], BaudRadio[c]});
    }
    return stops;
}

// Empty until the page is built, so ask for it from whenAdvancedBuilt. Where two boxes are stacked
// in a cell, the upper one comes first, as with ACK before Nak to Dte.
std::vector<QWidget*> ChannelGrid::advancedTabStops() const {
    std::vector<QWidget*> stops;
    if (!advancedBuilt_) {
        return stops;
    }
    for (std::size_t c = 0; c < kGridChannels; ++c) {
        stops.insert(stops.end(), {ItsAdr.built()[c], TarAdr.built()[c], DigAdr.built()[c],
                                   Ack.built()[c], Nak2Dte.built()[c], Add2Dte.built()[c],
                                   RxAddForTx.built()[c], Echo.built()[c], AddFromDte.built()[c],
                                   Repeat.built()[c], PwSavOff.built()[c], PwSava.built()[c]});
    }
    return stops;
}
