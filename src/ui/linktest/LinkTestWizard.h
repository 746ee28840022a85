#pragma once
// The link test wizard on the "Link Test" tab: the three pages "Step 1", "Step 2" and
// "Step 3" of LTSSTab2 and their wiring. Step 1 reads the modem, keeps its configuration in
// the temporary file and writes the test configuration; Step 2 drives the link layer's
// LinkTestSession (the frames, Timer3, the echoes and the figures) and shows what it reports;
// Step 3 writes the kept configuration back.

#include "core/linktest/LinkTestFrames.h"
#include "core/model/ChannelTable.h"
#include "ui/base/WindowParts.h"
#include "ui/linktest/LinkTestLink.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

class ConfigFiles;
class StatusLine;
class UiServices;
namespace qz4t {
struct ModelState;
}
class LinkTestFigure;
class LinkTestSession;
class LinkTestStrip;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

class LinkTestWizard : public QObject {
    Q_OBJECT
public:
    static constexpr int kAfterSaveMs = 100;
    // How often the figures of a running test are announced to a screen reader.
    static constexpr int kAnnounceEveryMs = 5000;
    static constexpr const char* kTempFileName = "LTtemp.rmn";

    // What the wizard works with: its pages, the status line, the mode (a step selects local
    // mode), the table (the test frame's radio rate) and the window (its size is fitted to
    // the pages once it is shown).
    struct Parts {
        LinkTestTabs tabs;
        StatusLine& status;
        UiServices& ui;
        ModeActions& mode;
        qz4t::ModelState& model;
        QWidget* window;
    };

    // `path` itself as the temporary file, or a fresh name when something not the program's
    // own (a link) stands there; `notice` then says so for the status line.
    static QString OwnTempFile(const QString& path, QString* notice);

    // The wizard on LTStep1..3 of the window, Step 2 on `session`. `tempFile` is the full path
    // of the temporary file. The pages keep their sizes from the start, their controls are
    // built when the "Link Test" tab is first shown.
    LinkTestWizard(const Parts& parts, ConfigFiles& files, LinkTestLink& link,
                   LinkTestSession& session, QString tempFile, QObject* parent = nullptr);

    // Builds the controls of the three pages now (nothing when they are built). The wizard
    // does so itself as LTSSTab2 is first shown; until then the pages have no controls.
    void buildPages();
    bool pagesBuilt() const { return built_; }

    // Hooks the link calls (the window's glue connects them to its signals).
    // A read started by LTSaveCfg has stored all eight channels on "Step 1".
    void readCompleted();
    // The link went idle again: a read of Step 1 that failed no longer counts as the test's.
    void linkIdleAgain();
    // The eighth acknowledgement of the test configuration (Step 1) / of the restore (Step 3).
    void configured();
    void restored();
    // A local write has ended (`complete`: all eight channels acknowledged). A user's write of
    // the kept configuration puts it back as Step 3 does: the temporary file goes.
    void writeFinished(bool complete);
    // A read or write is under way (shown on "Step 1" and "Step 3": channels done of eight), or
    // the link is idle again.
    void showProgress(int linkChannel);
    void hideProgress();

    // Whether the table holds what the temporary file keeps (fields 1..26 and the band).
    static bool HoldsKeptConfiguration(const qz4t::ModelState& model, const QString& tempFile);

    // The tick after Step 1's save (100 ms after it), or else one of the test's Timer3 (public
    // so that tests can drive the wizard without waiting).
    void tick();
    QTimer* afterSaveTimer() const { return afterSave_; }

    bool testRunning() const;
    LinkTestSession& session() const { return session_; }
    const QString& tempFile() const { return tempFile_; }

    // The text of a multi-line box as the modem sees it (line ends as CR LF).
    static QString BoxText(const QPlainTextEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls of the pages (their objectNames are these names); null until built.
    // Step 1
    QLabel* Label5 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* LTSaveCfg = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* Label29 = nullptr;
    QPushButton* LTGoToPg2 = nullptr;
    QFrame* LTFrameMask = nullptr;
    // Step 2
    QLabel* Label9 = nullptr;
    QLabel* Label7 = nullptr;
    std::array<QLineEdit*, qz4t::kLinkTestDigiBoxes> LTDigiInput{};
    QLabel* Label8 = nullptr;
    QLineEdit* LTTargetInput = nullptr;
    QLabel* Label10 = nullptr;
    QPlainTextEdit* LTTextInput = nullptr;
    QLabel* Label11 = nullptr;
    QPlainTextEdit* LTTextOutput = nullptr;
    QPushButton* LTStartTest = nullptr;
    QPushButton* LTCounterReset = nullptr;
    QPushButton* LTExitRestore = nullptr;
    QLabel* Label12 = nullptr;
    LinkTestFigure* LTTXCounter = nullptr;
    QLabel* Label13 = nullptr;
    LinkTestFigure* LTRXCounter = nullptr;
    // Beside the counters: the share lost, the round trip and the recent frames.
    LinkTestFigure* LTLostTotal = nullptr;
    LinkTestFigure* LTLostRecent = nullptr;
    LinkTestFigure* LTRoundTrip = nullptr;
    LinkTestStrip* LTFrameStrip = nullptr;
    // Step 3
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QPushButton* LTRestoreCfg = nullptr;
    // Once the kept configuration is back: the modem is to leave its configuration state.
    QLabel* LTRestoredNote = nullptr;
    // How far the read or write of "Step 1" and "Step 3" has come.
    QProgressBar* LTProgress1 = nullptr;
    QProgressBar* LTProgress3 = nullptr;

    // An event of a page or of one of its controls: the hints on Info3, the boxes' own keys,
    // focus and clicks. True when it is taken.
    bool controlEvent(QObject* watched, QEvent* event);
    // A box has the keyboard focus: its hint, and its whole text selected.
    void focusEntered(QWidget* box, bool addressBox);

    void sizePages();
    void buildStep1();
    void buildStep2();
    void buildStep3();
    void setStartValues();

    void saveClicked();
    void goToPage2Clicked();
    void startTestClicked();
    void startTest();
    void stopTest();
    void counterResetClicked();
    void restoreClicked();
    void savedForLinkTest();
    void targetChanged();
    void limitText();

    bool refuseBox(QLineEdit* box);
    // The session's test has ended: the test's controls back to the user.
    void testEnded();
    // Start Test's caption (and name); a change is announced.
    void setStartCaption(std::string_view caption);
    void frameJudged();
    // The counters, the loss figures and the round trip, announced to a screen reader.
    // The figures in one announcement, after `before` when it is given.
    void announceFigures(const QString& before = QString());
    void showCounters();
    void showFigures();
    void setStartButtonColour(bool pink);
    // LTFrameMask shown over the second instruction of "Step 1", or hidden.
    void showMask(bool shown);
    void showRestoredNote(bool shown);
    // LTProgress1 and LTProgress3 as `progress_` says.
    void showProgressBars();
    void fitWindow();
    // The hint of a box on Info3 (empty for a control without one).
    QString hintFor(const QWidget* box) const;

    Parts parts_;
    ConfigFiles& files_;
    LinkTestLink& link_;
    LinkTestSession& session_;
    QString tempFile_;
    QTimer* afterSave_;

    bool savePending_ = false;      // a read started by LTSaveCfg is under way
    bool configurePending_ = false; // the save is done: the next tick configures the modem
    bool configuring_ = false;      // the test configuration is being written
    bool ownWrite_ = false;         // the write under way is the wizard's own (Step 1 or Step 3)
    long long judgedSinceAnnounced_ = 0; // frames judged since the figures were announced
    QString lastText_;
    bool fitted_ = false;
    // What the pages show, kept while they are not built yet and applied when they are.
    bool built_ = false;
    bool maskShown_ = true;
    bool restoredNoteShown_ = false;
    std::optional<int> progress_; // channels done of the read or write under way
};
