#pragma once
// A survey of the radio network as an exchange of the link engine: the remote read's request
// goes to one target address after another, with the remote read's frame, wait time and
// answer checks (RemoteReadStep), at most `attempts` frames per target. For each target it
// tells whether a modem answered, its band, its reply time and its configuration; each
// configuration read is reported to the modem history (LinkEngine::transferReported) as a
// remote read. A survey of N targets that stay silent takes N answer waits (times the
// attempts) and no more; a front end that judges early (LinkEngine::earlyCompletion) moves to
// the next target as soon as an answer has come whole.
//
// The window's table is never touched. Front ends keep a raw pointer to connect to the
// signals before handing the exchange to LinkEngine::run(); it is destroyed by the engine
// some time after ended().

#include "core/files/ConfigDocument.h"
#include "core/remote/RemoteEntries.h"
#include "link/engine/LinkEngine.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

#include <optional>
#include <string>
#include <vector>

struct SurveyRequest {
    // The address dialog's texts (checked as its OK checks them) and DigiAddressBlock.
    std::string systemText;
    std::string digiText;
    std::string digiBlock;
    std::string pwSavOffText = "0";
    std::vector<int> targets; // 1..255 each
    int attempts = 1;         // frames per target, 1..5
    int portNumber = 1;       // ComPort
};

struct SurveyResult {
    int target = 0;
    bool answered = false;
    int band = 0;     // the band the modem reported (answered only)
    int replyMs = -1; // from the frame answered to the answer's last byte
    int frames = 0;   // frames sent to this target
    // Its configuration; none for a modem of a band this utility does not handle.
    std::optional<qz4t::Configuration> configuration;
};

class SurveyExchange : public QObject, public LinkExchange {
    Q_OBJECT
public:
    explicit SurveyExchange(SurveyRequest request);

    static LinkEngine::PortUse portUse(int portNumber);
    // The wait after one frame of this survey (the remote read's).
    int waitMs() const { return waitMs_; }

    // The survey ends when the target under way is done (Ctrl+C on the command line).
    void stopAfterTarget() { stopRequested_ = true; }
    const std::vector<SurveyResult>& results() const { return results_; }
    const SurveyRequest& request() const { return request_; }

    void start(LinkEngine& engine) override;
    void timerTick(LinkEngine& engine) override;
    void bytesArrived(LinkEngine& engine) override;
    void cancelled(LinkEngine& engine) override;
    qz4t::LinkStep startFailureStep() const override { return qz4t::LinkStep::ReadNextChannel; }

signals:
    // Target `index` (0-based, of `count`) gets frame `attempt`; `leftMs` is the most the
    // survey can still take from now.
    void waiting(int index, int count, int target, int attempt, qint64 leftMs);
    // A target is done, answered or not.
    void targetDone(const SurveyResult& result);
    // The survey is over (all targets, stopped, cancelled or failed); the link is idle.
    void ended(bool complete);

private:
    void beginTarget(LinkEngine& engine);
    void send(LinkEngine& engine, const std::string& frame, int waitMs, int attempt);
    void judge(LinkEngine& engine);
    void targetFinished(LinkEngine& engine);
    void end(LinkEngine& engine, bool complete);
    void fail(LinkEngine& engine);

    SurveyRequest request_;
    int waitMs_ = 0;
    qz4t::RemoteState state_;
    std::size_t index_ = 0;
    SurveyResult current_;
    std::vector<SurveyResult> results_;
    QByteArray received_;
    QElapsedTimer sentAt_;
    bool waitingForQuiet_ = false;
    bool stopRequested_ = false;
    bool over_ = false;
};
