#pragma once
// Compare in the window: the grid against a configuration file, a history entry or the modem.
// The differing cells are marked in the grid (GridMarks), and the differences are listed in
// the lines qz4t-cli diff prints. The grid is read as it shows, without taking it into the
// table; the modem is read into a table of its own, so that neither the grid nor the window's
// table changes. The marks clear on the next change of the grid, or on request.

#include "core/compare/ConfigCompare.h"
#include "core/files/ConfigDocument.h"
#include "core/model/ChannelTable.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class ChannelGrid;
class GridMarks;
class LinkEngine;
class ModeActions;
class QAction;
class QMenu;
class QPlainTextEdit;
class QWidget;
class StatusLine;
class UiServices;
struct LinkTransfer;

class GridCompare : public QObject {
    Q_OBJECT
public:
    // A remote read of the distant modem into `model` (the address dialog first), run by the
    // remote branch; the compare follows the engine's transferEnded.
    using RemoteRead = std::function<void(qz4t::ModelState& model)>;

    struct Parts {
        ChannelGrid& grid;
        StatusLine& status; // tells the outcome of a compare on ErrMsg1
        UiServices& ui;
        LinkEngine& engine;
        ModeActions& mode;
        const qz4t::ModelState& model; // the window's table, band and port: only read
        RemoteRead remoteRead;
        // The window's configuration as its Write would send it (the grid taken in as a Write
        // takes it, Repeat 0 without Ack, the power-save ticks worked out), touching nothing.
        std::function<qz4t::Configuration()> document;
        // Commits the edit in progress (its check, its undo step), as every command that uses
        // the configuration does first.
        std::function<void()> commitEdit;
        QWidget* window; // the parent of the list of differences
    };
    explicit GridCompare(const Parts& parts, QObject* parent = nullptr);
    ~GridCompare() override;

    // The configuration the grid shows, in the form a Write sends it: what every compare of the
    // window compares.
    qz4t::Configuration gridConfiguration() const;

    // Marks the cells in which `other` differs and lists the differences; `otherName` names it
    // in the marks' descriptions ("modem": "differs: modem has 20"). ErrMsg1 says how many
    // fields differ.
    // `other` is taken as given (a modem's, a history entry) or as a Write of it would send it
    // (a file); the grid always as its Write sends it.
    void compareWith(const qz4t::Configuration& other, const QString& otherName,
                     qz4t::Taken otherTaken = qz4t::Taken::AsGiven);
    // Asks for a ".rmn" file and compares with it; false when nothing was compared.
    bool compareWithFile();
    // Reads the modem (the distant one in remote mode) into a table of its own and compares
    // once the read is complete. False when the link is busy or the read did not start.
    bool compareWithModem();
    // A read of the modem for a compare is under way: the window leaves its grid alone.
    bool readingModem() const { return sideRead_; }

    void clearMarks();
    // The window's configuration has changed (a committed edit of any control, a parity
    // included, or a whole new configuration): the marks are gone.
    void documentChanged();
    GridMarks& marks() { return *marks_; }
    // The last comparison, and its lines as the Differences window lists them, each field named
    // by the grid's column title (empty when none).
    const std::optional<qz4t::Comparison>& lastComparison() const { return last_; }
    QString differenceLines() const { return lines_; }
    // Shows the list of the last differences (a window of its own).
    void showDifferences();
    QPlainTextEdit* differencesView() const { return view_; }

    // Fills a menu with the feature's entries.
    void addActions(QMenu* menu);

signals:
    // The grid has changed (the marks are gone).
    void gridChanged();
    void compared();

private:
    void watchGrid();
    // The text and check boxes among `controls` (one page's).
    void watchControls(const std::vector<QWidget*>& controls);
    void commitEdit();
    void onTransferEnded(const LinkTransfer& transfer);
    QWidget* cell(const std::string& column, int channel) const;

    Parts parts_;
    GridMarks* marks_;
    qz4t::ModelState side_;
    bool sideRead_ = false;
    std::optional<qz4t::Comparison> last_;
    QString lines_;
    QString otherName_;
    QPointer<QWidget> list_;
    QPlainTextEdit* view_ = nullptr;
};
