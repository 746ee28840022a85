#pragma once
// The exchanges with the modem on the PC's serial port, as kinds of LinkExchange: the local
// read (ReadNextChannel), the local write (WriteNextChannel) and WriteTableToModem. Each judges
// what arrived with the pure functions of LinkFrames.h and reports through the engine's
// signals; the window's part (grid, menus, box) is done by whoever subscribes.

#include "core/model/ChannelTable.h"
#include "link/engine/LinkEngine.h"

#include <QByteArray>

#include <functional>

namespace qz4t {
struct ModelState;
}

// What the local read and write share: the model they work on, and the answer as it arrives
// (gathered only when answers are judged early).
class LocalExchange : public LinkExchange {
public:
    LocalExchange(qz4t::ModelState& model, LinkTransfer::Direction direction);

    void timerTick(LinkEngine& engine) override;
    void bytesArrived(LinkEngine& engine) override;
    void cancelled(LinkEngine& engine) override;
    const LinkTransfer* transfer() const override { return &transfer_; }

protected:
    // Whether what has arrived is a whole answer (judged at once when answers are judged early).
    virtual bool complete(const QByteArray& answer) const = 0;
    // Judges the answer (a port failure while doing so is reported by the caller).
    virtual void judge(LinkEngine& engine, const QByteArray& answer) = 0;
    // Ends the exchange on a refused answer or a failure of the tick.
    virtual void endExchange(LinkEngine& engine) = 0;

    void sendFrame(LinkEngine& engine, const QByteArray& frame, int windowMs);
    // The table as it stands is the configuration read or sent.
    void takeConfiguration();

    qz4t::ModelState& model_;
    LinkTransfer transfer_;

private:
    QByteArray arrived_;
};

class LocalRead : public LocalExchange {
public:
    explicit LocalRead(qz4t::ModelState& model)
        : LocalExchange(model, LinkTransfer::Direction::Read) {}

    void begin(LinkEngine& engine) override;
    void start(LinkEngine& engine) override;
    qz4t::LinkStep startFailureStep() const override { return qz4t::LinkStep::ReadCommand; }

protected:
    bool complete(const QByteArray& answer) const override;
    void judge(LinkEngine& engine, const QByteArray& answer) override;
    void endExchange(LinkEngine& engine) override;

private:
    void ReadNextChannel(LinkEngine& engine);

    // The channels as they arrive: only a complete read replaces the model's table.
    qz4t::ChannelTable read_;
};

class LocalWrite : public LocalExchange {
public:
    // `prepare` runs first (a caller's last word on the table; the window has none).
    LocalWrite(qz4t::ModelState& model, std::function<void()> prepare)
        : LocalExchange(model, LinkTransfer::Direction::Write), prepare_(std::move(prepare)) {}

    void begin(LinkEngine& engine) override;
    void start(LinkEngine& engine) override;
    qz4t::LinkStep startFailureStep() const override { return qz4t::LinkStep::WriteCommand; }
    LinkFocus focusAfterStartFailure() const override { return LinkFocus::WriteData; }

protected:
    bool complete(const QByteArray& answer) const override;
    void judge(LinkEngine& engine, const QByteArray& answer) override;
    void endExchange(LinkEngine& engine) override;
    void sendChannel(LinkEngine& engine);

    std::function<void()> prepare_;
    // The table and band as they stood when the write began: what goes out, whatever changes
    // the model's table meanwhile.
    qz4t::ChannelTable sent_;
    int sentBand_ = 0;

private:
    void WriteNextChannel(LinkEngine& engine);
};

// WriteTableToModem: the table as it is, on a port already open; on "Step 1" the test
// configuration is put into the table first. No progress frames.
class TableWrite : public LocalWrite {
public:
    TableWrite(qz4t::ModelState& model, std::function<void()> prepare)
        : LocalWrite(model, std::move(prepare)) {}

    void begin(LinkEngine& engine) override;
    void start(LinkEngine& engine) override;
    qz4t::LinkStep startFailureStep() const override { return qz4t::LinkStep::WriteTableToModem; }
    LinkFocus focusAfterStartFailure() const override { return LinkFocus::None; }
};

// ---- Entries -----------------------------------------------------------------------------

// The local Read command: reads channels 0..7 (ModemBand as each answer comes); once all eight
// have come, they replace fields 1..26 of model.table and CurrentBand := ModemBand. A read
// that fails leaves the table as it was. Nothing happens while the link is busy.
bool StartLocalRead(LinkEngine& engine, qz4t::ModelState& model,
                    LinkTestStep step = LinkTestStep::None);
// The local Write command: `prepare` runs first, if given (a throw fails the command), then the
// eight frames of the table as it then stands.
bool StartLocalWrite(LinkEngine& engine, qz4t::ModelState& model,
                     std::function<void()> prepare = {});
// WriteTableToModem: writes the table as it is (after `prepare`, if given);
// on "Step 1" the test configuration first. The port must be open.
bool StartTableWrite(LinkEngine& engine, qz4t::ModelState& model, LinkTestStep step,
                     std::function<void()> prepare = {});
