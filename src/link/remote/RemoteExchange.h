#pragma once
// RemoteRead and RemoteWrite as exchanges of the link engine: the whole table in one frame,
// through the local modem over the radio to the distant modem the remote address state names.
// Each tick of Timer1 (armed with the answer wait time) judges what came back and ends the
// operation or sends the frame again, at most five frames in all. No settling pause. The
// outcomes go out through the engine's signals (message, readFinished for the window's band
// adoption, the focus of the stop step) and this exchange's own (the wait, the end).
//
// Front ends keep a raw pointer to connect to the signals before handing the exchange to
// LinkEngine::run(); it is destroyed by the engine some time after ended().

#include "core/remote/RemoteEntries.h"
#include "core/remote/RemoteProcedure.h"
#include "link/engine/LinkEngine.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace qz4t {
struct ModelState;
}

class RemoteExchange : public QObject, public LinkExchange {
    Q_OBJECT
public:
    enum class Operation { Read, Write };

    // `prepare`, if given, runs before each write frame is built; unused by a read. The
    // window gives none: it puts its configuration into the table before the write starts.
    RemoteExchange(Operation operation, qz4t::ModelState& model, qz4t::RemoteState& state,
                   std::function<void()> prepare = {});

    // How the engine is to run it: the port opened by the exchange itself, no settling pause.
    static LinkEngine::PortUse portUse(const qz4t::ModelState& model);

    // The texts of a cancelled operation.
    static QString cancelledText(Operation operation);

    Operation operation() const { return operation_; }

    void start(LinkEngine& engine) override;
    void timerTick(LinkEngine& engine) override;
    void cancelled(LinkEngine& engine) override;
    qz4t::LinkStep startFailureStep() const override { return qz4t::LinkStep::ReadNextChannel; }
    LinkFocus focusAfterStartFailure() const override { return focus(); }
    const LinkTransfer* transfer() const override { return &transfer_; }

protected:
    // Takes what has come in at the port so far into the answer of the frame out (a front end
    // that judges answers early gathers as bytes arrive); the next judging step gets it.
    void gather(LinkEngine& engine);
    QByteArray::size_type gathered() const { return received_.size(); }
    // The length of a whole answer: 225 bytes to a read, 7 to a write.
    QByteArray::size_type answerLength() const;
    // A failure of the port: its "Error code:" message, and the stop step.
    void fail(LinkEngine& engine);

signals:
    // Frame `attempt` of `frames` is out; its answer is awaited for `waitMs` (unscaled).
    void waiting(int attempt, int frames, int waitMs);
    // The operation is over (answer, give-up, failure or cancel); the link is idle.
    void ended();

private:
    // One call of RemoteRead / RemoteWrite.
    void call(LinkEngine& engine, bool first);
    void act(LinkEngine& engine, const qz4t::RemoteStep& step);
    void stop(LinkEngine& engine);
    LinkFocus focus() const;

    Operation operation_;
    qz4t::ModelState& model_;
    qz4t::RemoteState& state_;
    std::function<void()> prepare_;
    QByteArray received_;
    bool over_ = false;
    LinkTransfer transfer_;
};
