#pragma once
// While a remote exchange waits for its answer (up to five frames of up to 41.5 s each), the
// progress frames of both grid tabs show that it is alive: the bar fills as the current wait
// runs out, and a caption on the frame gives the frame being waited for and the seconds left
// ("1 of 5 · 12 s"), also as the frame's accessible description. The status line keeps its own
// texts.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class ProgressFrames;
class QLabel;
class QTimer;

class RemoteProgress : public QObject {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 250;

    explicit RemoteProgress(ProgressFrames& progress, QObject* parent = nullptr);

    // Frame `attempt` of `frames` went out; its answer is awaited for `waitMs`.
    void waiting(int attempt, int frames, int waitMs);
    // The caption for a wait with `msLeft` to go.
    static QString caption(int attempt, int frames, int msLeft);
    // The exchange has ended: frames hidden, bars back at rest.
    void stop();

    bool active() const;
    QString text() const; // the caption shown
    // Redraws for the time passed (public so that tests can draw without waiting).
    void refresh();
    // Pretends that `ms` have passed in the current wait (a test seam).
    void advanceForTest(int ms) { skippedMs_ += ms; }

private:
    int elapsedMs() const;

    ProgressFrames& progress_;
    QTimer* refresh_;
    QLabel* captions_[2] = {nullptr, nullptr};
    QElapsedTimer clock_;
    int attempt_ = 0;
    int frames_ = 0;
    int waitMs_ = 0;
    int skippedMs_ = 0;
};
