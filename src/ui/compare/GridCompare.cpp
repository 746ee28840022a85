/*
 * Compares the configuration the grid shows with another one and presents the result as marks in
 * the grid, a status message and a list window. A file is parsed and compared at once. A modem
 * compare only starts a read into side_ and sets sideRead_; the comparison follows when the engine
 * reports the end of that transfer. Both ways meet in compareWith, which fills last_, lines_ and
 * otherName_ before showDifferences reads them. A change in a watched control removes the marks
 * but keeps the last list.
 */
#include "ui/compare/GridCompare.h"

#include "link/engine/LinkEngine.h"
#include "link/files/FileStore.h"
#include "link/local/LocalLink.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/StatusLine.h"
#include "ui/base/UiServices.h"
#include "ui/base/WindowParts.h"
#include "ui/compare/GridMarks.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qint64 kMaxFileBytes = 1024 * 1024;
const QString kCompareTitle = QStringLiteral("Compare");

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// What a cell holds, in the words of a configuration's cell text.
QString DescribedValue(const qz4t::CellDifference& cell) {
    // `second` is the other configuration's value, since compareWith passes the grid first. A flag
    // counts as ticked only for "1", so an empty flag reads "not ticked", while an empty value of
    // another kind, or of an unknown column, reads "nothing".
    const qz4t::Column* column = qz4t::FindColumn(cell.column);
    if (column != nullptr && column->kind == qz4t::ColumnKind::Flag) {
        return cell.second == "1" ? QStringLiteral("ticked") : QStringLiteral("not ticked");
    }
    return cell.second.empty() ? QStringLiteral("nothing") : Text(cell.second);
}

// A difference in the window's words: "Channel 4\tTime DTX\t10\t20", "Model (band)\t3\t4".
QString WindowLine(const qz4t::FieldDifference& difference) {
    QString line;
    // Channels count from 0 here and from 1 on screen, so channel 3 is written "Channel 4". A
    // negative channel means the field belongs to no channel, and the prefix is left out;
    // DifferencesTable tells the two kinds apart by that prefix.
    if (difference.channel >= 0) {
        line = QStringLiteral("Channel %1\t").arg(difference.channel + 1);
    }
    return line + ChannelGrid::ColumnTitle(Text(difference.column)) + QLatin1Char('\t') +
           Text(difference.first) + QLatin1Char('\t') + Text(difference.second);
}

// Reads a configuration file in any of the forms qz4t-cli writes (by its extension; ".rmn"
// otherwise). The reason for a refusal in `error`.
std::optional<qz4t::Configuration> ReadConfiguration(const QString& path, QString& error) {
    const QString notAFile = FileStore::notAFileReason(path);
    if (!notAFile.isEmpty()) {
        error = notAFile;
        return std::nullopt;
    }
    const FileStore::Read read = FileStore::readAll(path, kMaxFileBytes);
    if (!read.ok()) {
        // Matched on the opening words of FileStore's message, so the two texts have to change
        // together.
        error = read.failure.startsWith(QLatin1String("Larger than"))
                    ? QStringLiteral("File too large")
                    : read.failure;
        return std::nullopt;
    }
    const QByteArray& bytes = read.bytes;
    // A view into `read.bytes` without a copy; `read` has to outlive the parsing below.
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Lower case, so that "JSON" and "json" choose the same parser. An unknown or absent extension
    // falls to the ".rmn" parser.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const qz4t::DocumentParse parse = suffix == QLatin1String("json")  ? qz4t::FromJson(text)
                                      : suffix == QLatin1String("csv") ? qz4t::FromCsv(text)
                                                                       : qz4t::FromRmn(text);
    if (!parse.error.empty()) {
        error = Text(parse.error);
        return std::nullopt;
    }
    // One problem is enough to refuse the whole file, and only the first is reported.
    if (!parse.problems.empty()) {
        error = Text(qz4t::DescribeProblem(parse.problems.front()));
        return std::nullopt;
    }
    return parse.config;
}

} // namespace

GridCompare::GridCompare(const Parts& parts, QObject* parent)
    : QObject(parent), parts_(parts), marks_(new GridMarks(this)) {
    setObjectName(QStringLiteral("GridCompare"));
    watchGrid();
    connect(&parts_.engine, &LinkEngine::transferEnded, this, &GridCompare::onTransferEnded);
    // onTransferEnded clears the flag itself; this covers a read after which the engine goes idle
    // without reporting a transfer. The engine has to emit transferEnded before it turns idle, or
    // the flag is already gone and the compare is dropped.
    connect(&parts_.engine, &LinkEngine::idleChanged, this, [this](bool idle) {
        if (idle) {
            sideRead_ = false;
        }
    });
}

namespace {

// The difference lines under a header row, the band's and the port's (which have no channel)
// moved under "Column".
QString DifferencesTable(const QString& lines, const QString& otherName) {
    QString other = otherName;
    // Indexing an empty string is not allowed, hence the test. "modem" becomes the heading
    // "Modem".
    if (!other.isEmpty()) {
        other[0] = other[0].toUpper();
    }
    QString table = QStringLiteral("Channel\tColumn\tGrid\t") + other + QLatin1Char('\n');
    // Each line ends in a line break, so the split leaves an empty last piece, which is skipped.
    // "Model (band)\t3\t4" gets a leading tab: its Channel column stays empty and the values line
    // up under Grid and the other name.
    for (const QString& line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        table += (line.startsWith(QLatin1String("Channel ")) ? QString() : QStringLiteral("\t")) +
                 line + QLatin1Char('\n');
    }
    return table;
}

} // namespace

GridCompare::~GridCompare() {
    // The dialog is a child of the window, not of this object, so it is deleted here. If the
    // window went first, the QPointer is null and the delete does nothing.
    delete list_.data();
}

void GridCompare::documentChanged() {
    // gridChanged goes out on each change, whether or not there were marks to clear.
    if (!marks_->empty()) {
        marks_->clear();
    }
    emit gridChanged();
}

void GridCompare::watchGrid() {
    ChannelGrid& grid = parts_.grid;
    watchControls(grid.basicTabStops());
    // The "Advanced" controls may not exist yet, so they are connected when their page is built.
    // `grid` is itself a reference, so the lambda refers to the grid and not to a local that ends
    // with this method.
    grid.whenAdvancedBuilt(this, [this, &grid] { watchControls(grid.advancedTabStops()); });
}

void GridCompare::watchControls(const std::vector<QWidget*>& controls) {
    // Every text and check box of the grid is a column the compare marks.
    const auto changed = [this] { documentChanged(); };
    // Controls of other kinds among the tab stops are passed over.
    for (QWidget* control : controls) {
        if (auto* box = qobject_cast<QLineEdit*>(control)) {
            connect(box, &QLineEdit::textChanged, this, changed);
        } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
            connect(check, &QCheckBox::toggled, this, changed);
        }
    }
}

QWidget* GridCompare::cell(const std::string& column, int channel) const {
    // A channel outside the grid gives null, as an unknown column does at the end; GridMarks::mark
    // ignores null, so callers need no test.
    if (channel < 0 || channel >= kGridChannels) {
        return nullptr;
    }
    const auto at = static_cast<std::size_t>(channel);
    const QString name = Text(column);
    ChannelGrid& grid = parts_.grid;
    const TextColumn* boxes = grid.textColumn(name);
    const CheckColumn* checks = grid.checkColumn(name);
    // The column is known but its control is not there yet. The build has to fill these same
    // column objects, because `boxes` and `checks` are read again below.
    if ((boxes && !(*boxes)[at]) || (checks && !(*checks)[at])) {
        grid.buildAdvancedPage(); // a difference is marked where it is, on a page not shown yet
    }
    if (boxes) {
        return (*boxes)[at];
    }
    if (checks) {
        return (*checks)[at];
    }
    // The parity is shown by a label, so it is in neither the text nor the check columns.
    if (name == QLatin1String("ParityLabel")) {
        return grid.ParityLabel[at];
    }
    return nullptr;
}

qz4t::Configuration GridCompare::gridConfiguration() const {
    return parts_.document();
}

void GridCompare::commitEdit() {
    // The callback is optional, and calling an empty std::function would throw.
    if (parts_.commitEdit) {
        parts_.commitEdit();
    }
}

void GridCompare::compareWith(const qz4t::Configuration& other, const QString& otherName,
                              qz4t::Taken otherTaken) {
    // Committing comes first because it can change the grid: the configuration read below then
    // includes the edit, and a change arriving later would wipe the new marks through
    // documentChanged.
    commitEdit();
    marks_->clear();
    qz4t::CompareOptions options;
    options.first = qz4t::Taken::AsWritten;
    options.second = otherTaken;
    last_ = qz4t::CompareConfigurations(gridConfiguration(), other, options);
    lines_.clear();
    for (const qz4t::FieldDifference& difference : last_->differences) {
        lines_ += WindowLine(difference) + QLatin1Char('\n');
    }
    otherName_ = otherName;
    for (const qz4t::CellDifference& difference : last_->cells) {
        // Such a difference has no control in the grid to put a frame on.
        if (!difference.inGrid) {
            continue;
        }
        marks_->mark(cell(difference.column, difference.channel),
                     QStringLiteral("differs: ") + otherName + QStringLiteral(" has ") +
                         DescribedValue(difference));
    }
    // Reads for instance "Compared with modem: the same", "Compared with modem: 1 field differs"
    // or "Compared with modem: 3 fields differ".
    const std::size_t fields = last_->count();
    parts_.status.setErrMsg1(fields == 0 ? QStringLiteral("Compared with ") + otherName +
                                               QStringLiteral(": the same")
                                         : QStringLiteral("Compared with ") + otherName +
                                               QStringLiteral(": ") + QString::number(fields) +
                                               (fields == 1 ? QStringLiteral(" field differs")
                                                            : QStringLiteral(" fields differ")));
    showDifferences();
    emit compared();
}

bool GridCompare::compareWithFile() {
    if (!parts_.engine.idle()) {
        return false;
    }
    commitEdit();
    const std::optional<QString> path =
        parts_.ui.openFileNameTitled(QStringLiteral("*.rmn"), QStringLiteral("Compare with File"));
    // A cancelled or empty choice ends quietly; only a file that was chosen and refused brings up
    // a message.
    if (!path || path->isEmpty()) {
        return false;
    }
    QString error;
    const std::optional<qz4t::Configuration> config = ReadConfiguration(*path, error);
    if (!config) {
        parts_.ui.messageBox(error, kCompareTitle, UiServices::Icon::Critical);
        return false;
    }
    // A file stands for what a Write of it would send, as qz4t-cli diff takes it.
    compareWith(*config, QStringLiteral("file ") + QFileInfo(*path).fileName(),
                qz4t::Taken::AsWritten);
    return true;
}

bool GridCompare::compareWithModem() {
    if (!parts_.engine.idle()) {
        return false;
    }
    commitEdit();
    // The read starts from a copy of the window's model and writes into that copy, so parts_.model
    // stays as it is.
    side_ = parts_.model;
    // Set before the read starts, since onTransferEnded ignores a transfer that ends while the
    // flag is down.
    sideRead_ = true;
    if (parts_.mode.isRemote()) {
        if (parts_.remoteRead) {
            parts_.remoteRead(side_);
        }
    } else {
        StartLocalRead(parts_.engine, side_);
    }
    // An engine that is still idle has no read under way, for example because none was started in
    // remote mode. The flag must not stay up, or the next ordinary transfer would be taken for
    // this compare.
    if (parts_.engine.idle()) {
        sideRead_ = false;
    }
    return sideRead_;
}

void GridCompare::onTransferEnded(const LinkTransfer& transfer) {
    // Without the flag the transfer belongs to another command and is no business of the compare.
    if (!sideRead_) {
        return;
    }
    sideRead_ = false;
    // A write, or a read that did not complete, leaves the previous comparison and its marks in
    // place. The modem's values are taken as given, the default of compareWith.
    if (transfer.direction == LinkTransfer::Direction::Read &&
        transfer.outcome == LinkTransfer::Outcome::Complete && transfer.configuration) {
        compareWith(*transfer.configuration, QStringLiteral("modem"));
    }
}

void GridCompare::clearMarks() {
    marks_->clear();
}

void GridCompare::showDifferences() {
    // Built on first use and then kept: closing a dialog only hides it, so its size survives.
    // view_ is a child of the dialog and is valid only as long as list_ is.
    if (!list_) {
        // A dialog of its own beside the main window (not modal); Escape closes it.
        auto* list = new QDialog(parts_.window);
        list->setObjectName(QStringLiteral("CompareDifferences"));
        list->setWindowTitle(QStringLiteral("Differences"));
        list->setSizeGripEnabled(true);
        auto* layout = new QVBoxLayout(list);
        view_ = new QPlainTextEdit(list);
        view_->setObjectName(QStringLiteral("differenceLines"));
        view_->setReadOnly(true);
        // Tab moves on to the next control instead of being caught by the text.
        view_->setTabChangesFocus(true);
        view_->setLineWrapMode(QPlainTextEdit::NoWrap);
        view_->setAccessibleName(QStringLiteral("Differences"));
        layout->addWidget(view_);
        list->resize(520, 320);
        list_ = list;
    }
    QString text;
    if (!last_) {
        text = QStringLiteral("Nothing compared yet.");
    } else if (lines_.isEmpty()) {
        text = QStringLiteral("No differences between the grid and ") + otherName_ +
               QStringLiteral(".");
    } else {
        text = DifferencesTable(lines_, otherName_);
    }
    // The columns at tab stops wider than their widest text.
    int widest = 0;
    // Turning line breaks into tabs lets a single split yield the fields of the header and of all
    // lines. It works on a copy, so `text` keeps its lines.
    for (const QString& field :
         QString(text).replace(QLatin1Char('\n'), QLatin1Char('\t')).split(QLatin1Char('\t'))) {
        widest = std::max(widest, view_->fontMetrics().horizontalAdvance(field));
    }
    view_->setTabStopDistance(widest +
                              view_->fontMetrics().horizontalAdvance(QStringLiteral("MM")));
    view_->setPlainText(text);
    list_->setWindowTitle(last_ ? QStringLiteral("Differences: the grid and ") + otherName_
                                : QStringLiteral("Differences"));
    // raise() brings the list forward when it was already open behind another window.
    list_->show();
    list_->raise();
}

void GridCompare::addActions(QMenu* menu) {
    // The menu owns the action, while the connection is tied to this object and ends with it.
    const auto add = [this, menu](const char* name, const QString& caption, auto slot) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QAction* file =
        add("compareFile", QStringLiteral("Compare with &File..."), [this] { compareWithFile(); });
    QAction* modem =
        add("compareModem", QStringLiteral("Compare with &Modem"), [this] { compareWithModem(); });
    add("showDifferences", QStringLiteral("Show &Differences"), [this] { showDifferences(); });
    add("clearMarks", QStringLiteral("&Clear Marks"), [this] { clearMarks(); });
    // Nothing is compared while an exchange runs.
    connect(&parts_.engine, &LinkEngine::idleChanged, this, [file, modem](bool idle) {
        file->setEnabled(idle);
        modem->setEnabled(idle);
    });
}
