#pragma once
// A scripted serial port and a recording window, for driving the link engine tick by tick.

#include "core/link/LinkFrames.h"
#include "core/model/ChannelTable.h"
#include "core/model/TextHelpers.h"
#include "link/engine/LinkEngine.h"
#include "link/local/LocalLink.h"
#include "link/port/SerialPort.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

// A modem behind a fake port: answers each write by appending to what the next readAll()
// returns. Failures are injected per operation and call count.
// Keeps the engine busy with an exchange that waits for nothing, until released: what every
// command sees while an exchange runs.
class EngineHold {
public:
    explicit EngineHold(LinkEngine& engine) : engine_(engine) {
        LinkEngine::PortUse use;
        use.open = false;
        use.settle = false;
        held_ = engine_.run(std::make_unique<Wait>(), use);
    }
    ~EngineHold() { release(); }
    EngineHold(const EngineHold&) = delete;
    EngineHold& operator=(const EngineHold&) = delete;
    bool held() const { return held_; }
    void release() {
        if (held_) {
            held_ = false;
            engine_.finish();
        }
    }

private:
    struct Wait : LinkExchange {
        void start(LinkEngine&) override {}
        void timerTick(LinkEngine&) override {}
        qz4t::LinkStep startFailureStep() const override { return qz4t::LinkStep::ReadCommand; }
    };
    LinkEngine& engine_;
    bool held_ = false;
};

class FakePort : public SerialPort {
public:
    enum class Op { Open, Write, Read };

    int number = 0;
    QString settings;
    bool opened = false;
    int opens = 0;
    QList<QByteArray> written;
    QByteArray arrived;
    int reads = 0;
    // The answer to a written frame (appended to `arrived`); nothing when empty.
    std::function<QByteArray(const QByteArray&)> respond;

    struct Failure {
        Op op;
        int call; // 0-based count of that operation
        int number;
    };
    std::optional<Failure> failure;

    void setPortNumber(int n) override { number = n; }
    int portNumber() const override { return number; }
    void setSettings(const QString& s) override { settings = s; }
    bool isOpen() const override { return opened; }
    void open() override {
        failIf(Op::Open, opens++);
        opened = true;
    }
    void close() override { opened = false; }
    QByteArray readAll() override {
        failIf(Op::Read, reads++);
        if (!opened) {
            throw SerialFailure(8012, QStringLiteral("not open"));
        }
        QByteArray bytes = arrived;
        arrived.clear();
        return bytes;
    }
    // The engine's arrival handler; tests call arrive() where the event loop would.
    std::function<void()> arrival;
    void setArrivalHandler(std::function<void()> handler) override { arrival = std::move(handler); }
    void arrive(const QByteArray& bytes) {
        arrived += bytes;
        if (arrival) {
            arrival();
        }
    }

    void write(const QByteArray& bytes) override {
        failIf(Op::Write, static_cast<int>(written.size()));
        if (!opened) {
            throw SerialFailure(8012, QStringLiteral("not open"));
        }
        written.append(bytes);
        if (respond) {
            arrived += respond(bytes);
        }
    }

private:
    void failIf(Op op, int call) {
        if (failure && failure->op == op && failure->call == call) {
            throw SerialFailure(failure->number, QStringLiteral("injected"));
        }
    }
};

// Plays the window around the engine: starts its exchanges with the window's parameters and
// records what the engine reports, as the window would show it.
class FakeHost {
public:
    qz4t::ModelState state;
    QStringList messages;
    int beeps = 0;
    bool buttonsEnabled = true;
    int lastProgress = -1;
    int progressResets = 0;
    bool framesShown = false;
    QStringList focus;
    int linkTestPage =
        -1; // the "Link Test" step shown (0 "Step 1" .. 2 "Step 3"), -1 for another tab
    int tableToForm = 0;
    int formToTable = 0;
    int encodePowerSave = 0;
    int loadDefaults = 0;
    int checkBandMenu = 0;
    int disableModelMenu = 0;
    bool pasteEnabled = true;
    QStringList boxes; // "title|text"

    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last(); }

    LinkTestStep step() const { return LinkTestStepOfPage(linkTestPage); }

    void readCommand(LinkEngine& engine) { StartLocalRead(engine, state, step()); }
    void writeCommand(LinkEngine& engine) {
        engine.setLinkTestStep(step());
        StartLocalWrite(engine, state, [this] {
            ++formToTable;
            ++encodePowerSave;
        });
    }
    void WriteTableToModem(LinkEngine& engine) {
        StartTableWrite(engine, state, step(), [this] { ++encodePowerSave; });
    }

    void attach(LinkEngine& engine) {
        QObject::connect(&engine, &LinkEngine::idleChanged, &engine,
                         [this](bool idle) { buttonsEnabled = idle; });
        QObject::connect(&engine, &LinkEngine::message, &engine,
                         [this](const QString& text) { messages.append(text); });
        QObject::connect(&engine, &LinkEngine::beepWanted, &engine, [this] { ++beeps; });
        QObject::connect(&engine, &LinkEngine::progress, &engine,
                         [this](int linkChannel) { lastProgress = linkChannel; });
        QObject::connect(&engine, &LinkEngine::progressReset, &engine,
                         [this] { ++progressResets; });
        QObject::connect(&engine, &LinkEngine::progressFramesShown, &engine,
                         [this](bool shown) { framesShown = shown; });
        QObject::connect(&engine, &LinkEngine::focusWanted, &engine, [this](LinkFocus to) {
            focus.append(to == LinkFocus::ReadData ? QStringLiteral("ReadData")
                                                   : QStringLiteral("WriteData"));
        });
        QObject::connect(&engine, &LinkEngine::readFinished, &engine, [this](bool bandChanged) {
            if (bandChanged) {
                pasteEnabled = false;
            }
            ++checkBandMenu;
            ++disableModelMenu;
            ++tableToForm;
        });
        QObject::connect(&engine, &LinkEngine::writeFinished, &engine,
                         [this] { ++disableModelMenu; });
        QObject::connect(&engine, &LinkEngine::bandMismatch, &engine, [this] {
            ++checkBandMenu;
            ++disableModelMenu;
            ++loadDefaults;
            pasteEnabled = false;
        });
        QObject::connect(&engine, &LinkEngine::bandMismatchReported, &engine,
                         [this](const QString& text, const QString& title) {
                             boxes.append(title + QLatin1Char('|') + text);
                         });
    }
};

// A well-formed read answer of channel `channel` of band `band`, fields 2..26 = channel x 10 + f.
inline QByteArray ModemAnswer(int band, int channel) {
    int sum = band * 16 + channel;
    std::string hex = qz4t::HexByte(static_cast<unsigned>(band * 16 + channel));
    for (int f = 2; f <= qz4t::kRecordFields; ++f) {
        const int value = (channel * 10 + f) & 0xFF;
        hex += qz4t::HexByte(static_cast<unsigned>(value));
        sum += value;
    }
    hex += qz4t::HexByte(static_cast<unsigned>(sum / 256));
    hex += qz4t::HexByte(static_cast<unsigned>(sum % 256));
    return QByteArray("\x02") + QByteArray::fromStdString(hex) + QByteArray("\r");
}
