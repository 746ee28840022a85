/*
 * Replaces both surroundings of a local exchange, the serial line below it and the window above
 * it, with objects that act synchronously and can be inspected afterwards. A frame written to the
 * port is recorded and handed to a callback, whose result waits in a buffer until the next read
 * takes it all. The host owns the model and otherwise logs or counts what is asked of it, with its
 * idle state following the enabling and disabling of the buttons. A helper builds well-formed
 * modem answers that such a callback can return.
 */
#pragma once
// A scripted serial port and a recording LinkHost, for driving LocalLink tick by tick.

#include "link/LinkFrames.h"
#include "link/LocalLink.h"
#include "link/SerialPort.h"
#include "model/ChannelTable.h"
#include "model/TextHelpers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

// A modem behind a fake port: answers each write by appending to what the next readAll()
// returns. Failures are injected per operation and call count.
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

    // Fires when the count of the operation equals `call`. Opens and reads are counted even when
    // they fail, so they fail once. Writes are counted by the frames recorded, which a failed
    // write does not add to, so the failure repeats on later writes until `failure` is changed.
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
        // The injected failure is tested before the open state, so it wins on a closed port, and a
        // read on a closed port still counts.
        failIf(Op::Read, reads++);
        if (!opened) {
            throw SerialFailure(8012, QStringLiteral("not open"));
        }
        QByteArray bytes = arrived;
        arrived.clear();
        return bytes;
    }
    void write(const QByteArray& bytes) override {
        failIf(Op::Write, static_cast<int>(written.size()));
        if (!opened) {
            throw SerialFailure(8012, QStringLiteral("not open"));
        }
        // The frame is recorded before the callback runs, so inside `respond` written.size()
        // already includes it: 1 for the first frame.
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

// Records what the exchange does to the window.
class FakeHost : public LinkHost {
public:
    qz4t::ModelState state;
    QStringList messages;
    int beeps = 0;
    bool remote = false;
    bool buttonsEnabled = true;
    int lastProgress = -1;
    int progressResets = 0;
    bool framesShown = false;
    QStringList focus;
    int linkTestPage = -1; // the "Link Test" step shown, -1 for another tab
    int tableToForm = 0;
    int formToTable = 0;
    int encodePowerSave = 0;
    int loadDefaults = 0;
    int checkBandMenu = 0;
    int disableModelMenu = 0;
    bool pasteEnabled = true;
    QStringList boxes; // "title|text"

    // Gives an empty text when no message has been set, which spares callers the check that last()
    // needs.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last(); }

    qz4t::ModelState& model() override { return state; }
    void setMessage(const QString& text) override { messages.append(text); }
    void beep() override { ++beeps; }
    bool isRemoteMode() const override { return remote; }
    bool linkIdle() const override { return buttonsEnabled; }
    void EnableLinkButtons() override { buttonsEnabled = true; }
    void DisableLinkButtons() override { buttonsEnabled = false; }
    void setProgress(int linkChannel) override { lastProgress = linkChannel; }
    void resetProgress() override { ++progressResets; }
    void showProgressFrames(bool shown) override { framesShown = shown; }
    void focusReadData() override { focus.append(QStringLiteral("ReadData")); }
    void focusWriteData() override { focus.append(QStringLiteral("WriteData")); }
    bool linkTestPageShown(int step) const override { return linkTestPage == step; }
    void TableToForm() override { ++tableToForm; }
    void FormToTable() override { ++formToTable; }
    void EncodePowerSave() override { ++encodePowerSave; }
    void LoadDefaults() override { ++loadDefaults; }
    void CheckBandMenu() override { ++checkBandMenu; }
    void DisableModelMenu() override { ++disableModelMenu; }
    void disablePaste() override { pasteEnabled = false; }
    // The arguments come as text, then title, but the entry is stored title first.
    void bandMismatchBox(const QString& text, const QString& title) override {
        boxes.append(title + QLatin1Char('|') + text);
    }
};

// A well-formed read answer of channel `channel` of band `band`, fields 2..26 = channel x 10 + f.
inline QByteArray ModemAnswer(int band, int channel) {
    // The checksum includes the first byte, which carries band and channel, so the sum starts
    // there.
    int sum = band * 16 + channel;
    std::string hex = qz4t::HexByte(static_cast<unsigned>(band * 16 + channel));
    for (int f = 2; f <= qz4t::kRecordFields; ++f) {
        const int value = (channel * 10 + f) & 0xFF;
        hex += qz4t::HexByte(static_cast<unsigned>(value));
        sum += value;
    }
    // High byte first: band 3, channel 0 sums to 48 + (2 + ... + 26) = 48 + 350 = 398, written as
    // 018E.
    hex += qz4t::HexByte(static_cast<unsigned>(sum / 256));
    hex += qz4t::HexByte(static_cast<unsigned>(sum % 256));
    // 28 bytes as 56 hex digits between the start byte and the carriage return make 58 characters.
    return QByteArray("\x02") + QByteArray::fromStdString(hex) + QByteArray("\r");
}
