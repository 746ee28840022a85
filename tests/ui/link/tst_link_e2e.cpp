// The local Read and Write of the main window against the modem simulator, over a real
// pseudo-terminal: the window, the link, the serial port and the simulated modem as a user
// meets them.

#include "Controls.h"
#include "EventWait.h"
#include "FakeUi.h"
#include "ShownTable.h"

#include "core/link/LinkFrames.h"
#include "core/model/ChannelTable.h"
#include "link/port/PortMap.h"
#include "link/port/SerialPort.h"
#include "link/port/SystemSerialPort.h"
#include "sim/ModemSimulator.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/FormConversion.h"
#include "ui/base/StatusLine.h"
#include "ui/link/LinkController.h"
#include "ui/model/ModelSelection.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace qz4t;
using Fault = ModemSimulator::Fault;

Q_DECLARE_METATYPE(ModemSimulator::Fault)

namespace {

constexpr int kExchangeTimeoutMs = 8000;
// The answer windows of the rows whose subject is not their length: a quarter of the window's
// own (37.5 ms for an answer, 62.5 ms for an acknowledgement). The unpaced modem answers as
// soon as it has read the request, which leaves most of each window to a stall of the busy
// test machine. Paced modems and late answers keep the window's own schedule, or shorten it
// less (kPacedTimerScale: 188 ms for a paced frame's 62 ms); so does a cut-off answer, whose
// line hangs up ModemSimulator::kHangUpDelayMs after it (20 ms in 75).
constexpr double kTimerScale = 0.25;
constexpr double kPacedTimerScale = 0.75;
constexpr double kHangUpTimerScale = 0.5;

double TimerScaleFor(ModemSimulator::Fault fault) {
    switch (fault) {
    case ModemSimulator::Fault::LateAnswer:
        return 1.0; // an answer past the window's own end
    case ModemSimulator::Fault::HangUp:
        return kHangUpTimerScale;
    default:
        return kTimerScale;
    }
}

// The system's serial port, counting how often it is opened; while `refuse` holds a failure
// number, opening fails with it (what a user without the rights meets, also for root).
class CountingPort : public SerialPort {
public:
    CountingPort(std::unique_ptr<SerialPort> inner, int& opens, const int& refuse)
        : inner_(std::move(inner)), opens_(opens), refuse_(refuse) {}
    void setPortNumber(int number) override { inner_->setPortNumber(number); }
    int portNumber() const override { return inner_->portNumber(); }
    void setSettings(const QString& settings) override { inner_->setSettings(settings); }
    bool isOpen() const override { return inner_->isOpen(); }
    void open() override {
        ++opens_;
        if (refuse_ != 0 && !inner_->isOpen()) {
            throw SerialFailure(refuse_, QStringLiteral("Permission denied"));
        }
        inner_->open();
    }
    void close() override { inner_->close(); }
    QByteArray readAll() override { return inner_->readAll(); }
    void write(const QByteArray& bytes) override { inner_->write(bytes); }

private:
    std::unique_ptr<SerialPort> inner_;
    int& opens_;
    const int& refuse_;
};

// What the grid shows, column by column.
QStringList GridTexts(ChannelGrid& grid) {
    QStringList texts;
    for (const TextColumn* column : std::initializer_list<const TextColumn*>{
             &grid.SysCode, &grid.RxFreq, &grid.TxFreq, &grid.TimeDtx, &grid.BaudDte,
             &grid.BaudRadio, &grid.ItsAdr.all(), &grid.TarAdr.all(), &grid.DigAdr.all(),
             &grid.Repeat.all(), &grid.PwSavOff.all(), &grid.PwSava.all()}) {
        for (QLineEdit* box : *column) {
            texts << box->text();
        }
    }
    return texts;
}

// The exchanges: the Read and Write commands, and WriteTableToModem on a port already open.
enum class Path { Read, Write, Table };

// What happens to the port or the device behind it.
enum class PortFault {
    HangUp,        // the line hangs up in the middle of channel 5's answer or frame
    Vanish,        // the device goes away at channel 5 (the adapter pulled) and stays away
    HeldLocked,    // another program holds the port (a serial port of its own: the lock file)
    HeldExclusive, // another program holds the device exclusively (TIOCEXCL)
    NoPermission,  // the user may not open the device
};

} // namespace

Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(PortFault)

class TestLinkEndToEnd : public QObject {
    Q_OBJECT

    FakeUi ui_;
    std::unique_ptr<ModemSimulator> sim_;
    MainWindow form_;
    int opens_ = 0;
    int refuseOpen_ = 0;

    LinkController& link() { return form_.link(); }
    LinkEngine& engine() { return link().engine(); }
    ChannelGrid& grid() { return form_->grid(); }

    // A fresh modem of `band` as COM 1 and a fresh main window. The modem shares this
    // thread with the window, so a stall of the test process (a busy CI machine) stalls the
    // modem too, and the answer timer fires as soon as the process runs again: unpaced, a
    // modem's whole answer is on the line as soon as it has read the request, which keeps
    // such a stall well inside the answer windows. `paced`: at the speed of a 9600-baud line,
    // against the window's own answer windows; unpaced, the windows are kTimerScale shorter.
    bool setUp(int band, bool paced = false, const QString& deviceLink = QString()) {
        form_.reset();
        sim_ = std::make_unique<ModemSimulator>(band);
        sim_->setPacing(paced);
        if (!sim_->start(deviceLink)) {
            qWarning() << sim_->errorString();
            return false;
        }
        PortMap::setOverride(1, sim_->devicePath());
        opens_ = 0;
        refuseOpen_ = 0;
        ui_.reset();
        MainWindowOptions options;
        options.makeSerialPort = [this] {
            return std::make_unique<CountingPort>(MakeSystemSerialPort(), opens_, refuseOpen_);
        };
        form_ = CreateMainWindow(ui_, options);
        if (!paced) {
            engine().setTimerScale(kTimerScale);
        }
        return true;
    }

    bool exchangeOver() {
        return form_.linkIdle() && !engine().Timer1()->isActive() && engine().idle();
    }

    // Presses a button and waits until the link is idle again.
    bool press(QPushButton* button) {
        button->click();
        if (button->isEnabled()) {
            return false; // the exchange did not start (or ended at once)
        }
        return RunUntil([this] { return exchangeOver(); }, kExchangeTimeoutMs);
    }

    // The link is idle in every respect, and Read and Write can be pressed again.
    void verifyIdle() {
        QVERIFY(ctl::ReadData(*form_)->isEnabled());
        QVERIFY(ctl::ReadData2(*form_)->isEnabled());
        QVERIFY(ctl::WriteData(*form_)->isEnabled());
        QVERIFY(ctl::WriteData2(*form_)->isEnabled());
        QVERIFY(!engine().Timer1()->isActive());
        QVERIFY(ctl::Frame1(*form_)->isHidden());
        QVERIFY(ctl::Frame2(*form_)->isHidden());
    }

    QString message() { return form_->statusLine().errMsg1(); }

private slots:
    void cleanup() {
        form_.reset();
        sim_.reset();
        PortMap::clearOverrides();
    }

    void fullReadShowsTheModemAndAdoptsItsBand() {
        QVERIFY(setUp(7, true)); // a modem at line speed fits the answer windows
        for (int c = 0; c < kChannelCount; ++c) {
            sim_->channels().set(c, SysCodeField, static_cast<std::uint8_t>(10 + c));
            sim_->channels().set(c, ItsAdrField, static_cast<std::uint8_t>(20 + c));
            sim_->channels().set(c, TimeDtxField, static_cast<std::uint8_t>(30 + c));
        }
        QCOMPARE(form_.model().currentBand, 3);
        ctl::paste(*form_)->setEnabled(true);
        ctl::paste_to_all(*form_)->setEnabled(true);

        QVERIFY(press(ctl::ReadData(*form_)));
        verifyIdle();
        QCOMPARE(message(), QStringLiteral("All Channels are succesfully read"));
        QCOMPARE(ui_.beeps, 0);
        QCOMPARE(form_.model().currentBand, 7);
        QVERIFY(form_.modelSelection().entry(7)->isChecked());
        for (int band = 1; band <= 8; ++band) {
            QVERIFY(!form_.modelSelection().entry(band)->isEnabled());
            QCOMPARE(form_.modelSelection().entry(band)->isChecked(), band == 7);
        }
        QVERIFY(!ctl::paste(*form_)->isEnabled());
        QVERIFY(!ctl::paste_to_all(*form_)->isEnabled());
        const QStringList frequencies = {"436.006.25", "436.018.75", "436.031.25", "436.043.75",
                                         "436.056.25", "436.068.75", "436.081.25", "436.093.75"};
        for (int c = 0; c < kChannelCount; ++c) {
            QCOMPARE(grid().SysCode[c]->text(), QString::number(10 + c));
            QCOMPARE(grid().ItsAdr[c]->text(), QString::number(20 + c));
            QCOMPARE(grid().TimeDtx[c]->text(), QString::number(30 + c));
            QCOMPARE(grid().RxFreq[c]->text(), frequencies[c]);
            QCOMPARE(grid().TxFreq[c]->text(), frequencies[c]);
            for (int f = 1; f <= kRecordFields; ++f) {
                QCOMPARE(int(form_.model().table.at(c, f)), ShownByte(sim_->channels(), c, f));
            }
        }
        QCOMPARE(sim_->readRequestCount(), 8);
    }

    // The window's engine runs the real schedule, which the shortened windows of the other
    // tests stand in for: the settling pause, then each frame's own window.
    void windowKeepsTheRealAnswerWindows() {
        QVERIFY(setUp(3, true));
        QCOMPARE(engine().timerScale(), 1.0);
        QCOMPARE(engine().settleTimer()->interval(), LinkEngine::kSettleMs);
        const struct {
            QPushButton* button;
            int windowMs;
        } commands[] = {{ctl::ReadData(*form_), LinkEngine::kReadAnswerMs},
                        {ctl::WriteData(*form_), LinkEngine::kWriteAckMs}};
        for (const auto& command : commands) {
            command.button->click();
            QVERIFY(RunUntil([this] { return engine().Timer1()->isActive(); }, kExchangeTimeoutMs));
            QCOMPARE(engine().Timer1()->interval(), command.windowMs);
            engine().cancel();
            QVERIFY(RunUntil([this] { return exchangeOver(); }, kExchangeTimeoutMs));
        }
    }

    void twoReadsOpenThePortOnce() {
        QVERIFY(setUp(3));
        QVERIFY(press(ctl::ReadData(*form_)));
        QCOMPARE(message(), QStringLiteral("All Channels are succesfully read"));
        QVERIFY(press(ctl::ReadData2(*form_)));
        QCOMPARE(message(), QStringLiteral("All Channels are succesfully read"));
        QCOMPARE(opens_, 1);
        QCOMPARE(sim_->readRequestCount(), 16);
        verifyIdle();
    }

    void fullWriteLeavesTheGridInTheModem() {
        QVERIFY(setUp(3));
        for (int c = 0; c < kChannelCount; ++c) {
            grid().SysCode[c]->setText(QString::number(40 + c));
            grid().TimeDtx[c]->setText(QString::number(50 + c));
            grid().PwSavOff[c]->setText(QString::number(10 * c));
        }
        grid().RxFreq[3]->setText(QStringLiteral("441.250.00"));
        form_.conversion().NormalizeRxFrequency(3); // as leaving the box does
        QVERIFY(press(ctl::WriteData(*form_)));
        verifyIdle();
        QCOMPARE(message(), QStringLiteral("All channels are successfully written"));
        QCOMPARE(ui_.beeps, 0);
        for (int band = 1; band <= 8; ++band) {
            QVERIFY(!form_.modelSelection().entry(band)->isEnabled());
        }
        ChannelTable expected = form_.model().table;
        for (int c = 0; c < kChannelCount; ++c) {
            QCOMPARE(int(expected.at(c, SysCodeField)), 40 + c);
            QCOMPARE(int(expected.at(c, TimeDtxField)), 50 + c);
            QCOMPARE(int(expected.at(c, PwSavOffField)), 10 * c);
            const QByteArray frame = QByteArray::fromStdString(WriteFrame(expected, c, 3));
            QCOMPARE(sim_->lastFrame(c), frame);
            for (int f = 1; f <= kRecordFields; ++f) {
                QCOMPARE(int(sim_->channels().at(c, f)), int(expected.at(c, f)));
            }
        }
        // What was written reads back unchanged.
        const QStringList shown = GridTexts(grid());
        QVERIFY(press(ctl::ReadData(*form_)));
        QCOMPARE(message(), QStringLiteral("All Channels are succesfully read"));
        QCOMPARE(GridTexts(grid()), shown);
    }

    // Whatever would replace the table does nothing while a write runs: the modem gets the
    // table as it stood when Write was pressed, and the grid still shows it.
    void nothingReplacesTheTableDuringAWrite_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("Load Default") << QStringLiteral("LoadDef");
        QTest::newRow("Load Default of Advanced") << QStringLiteral("LoadDef2");
        QTest::newRow("model pick") << QStringLiteral("model");
        QTest::newRow("Paste") << QStringLiteral("paste");
        QTest::newRow("Paste to all channels") << QStringLiteral("paste_to_all");
    }
    void nothingReplacesTheTableDuringAWrite() {
        QFETCH(QString, command);
        QVERIFY(setUp(3, true));
        // Not what is timed here.
        engine().setTimerScale(kPacedTimerScale);
        grid().TimeDtx[0]->setText(QStringLiteral("41"));
        grid().TimeDtx[7]->setText(QStringLiteral("48"));
        ctl::copy(*form_)->trigger(); // channel 1 on the clipboard: Paste enabled
        QVERIFY(ctl::paste_to_all(*form_)->isEnabled());
        // Paste goes to channel 8: its row label's menu was opened last.
        QTest::mouseClick(static_cast<QWidget*>(grid().LabelChan[7]), Qt::RightButton);
        ctl::edit(*form_)->hide();
        QAction* otherModel = nullptr;
        for (int band = 1; band <= 8; ++band) {
            QAction* entry = form_.modelSelection().entry(band);
            if (band != 3 && entry->isEnabled() && entry->isVisible() && !otherModel) {
                otherModel = entry;
            }
        }
        QVERIFY(otherModel);
        grid().SysCode[7]->setText(QStringLiteral("9"));

        ctl::WriteData(*form_)->click();
        QVERIFY(!ctl::WriteData(*form_)->isEnabled());
        QVERIFY(RunUntil([this] { return engine().LinkChannel() >= 2; }, 5000));
        if (command == QLatin1String("LoadDef")) {
            ctl::LoadDef(*form_)->click();
        } else if (command == QLatin1String("LoadDef2")) {
            ctl::LoadDef2(*form_)->click();
        } else if (command == QLatin1String("model")) {
            otherModel->trigger();
            QVERIFY(!otherModel->isChecked());
        } else if (command == QLatin1String("paste")) {
            ctl::paste(*form_)->trigger();
        } else {
            ctl::paste_to_all(*form_)->trigger();
        }
        QVERIFY(RunUntil([this] { return exchangeOver(); }, kExchangeTimeoutMs));
        QCOMPARE(message(), QStringLiteral("All channels are successfully written"));
        QCOMPARE(form_.model().currentBand, 3);
        QCOMPARE(int(sim_->channels().at(0, TimeDtxField)), 41);
        QCOMPARE(int(sim_->channels().at(7, TimeDtxField)), 48);
        QCOMPARE(int(sim_->channels().at(7, SysCodeField)), 9);
        QCOMPARE(grid().TimeDtx[7]->text(), QStringLiteral("48"));
        QCOMPARE(grid().SysCode[7]->text(), QStringLiteral("9"));
        QCOMPARE(int(form_.model().table.at(7, TimeDtxField)), 48);
    }

    void writeTableToModemSendsChannel5ByteExact() {
        QVERIFY(setUp(3));
        QVERIFY(press(ctl::ReadData(*form_))); // the port is open from here on
        ChannelTable& table = form_.model().table;
        for (int f = 2; f <= kRecordFields; ++f) {
            table.set(5, f, 0);
        }
        for (QLineEdit* box : grid().PwSavOff.all()) {
            box->setText(QStringLiteral("0"));
        }
        link().WriteTableToModem();
        QVERIFY(RunUntil([this] { return exchangeOver(); }, kExchangeTimeoutMs));
        QCOMPARE(message(), QStringLiteral("All channels are successfully written"));
        const QByteArray channel5 =
            QByteArray("\x03") + "35" + QByteArray(50, '0') + "0035" + "\x0D";
        QCOMPARE(sim_->lastFrame(5), channel5);
        for (int f = 2; f <= kRecordFields; ++f) {
            QCOMPARE(int(sim_->channels().at(5, f)), 0);
        }
        verifyIdle();
    }

    // Every fault of the modem, on every exchange path, ends in its own message with the
    // link idle; a fault at channel 5 leaves channels 0..4 done and nothing after them.
    void faults_data() {
        QTest::addColumn<Path>("path");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message"); // empty: the exchange is not disturbed
        QTest::addColumn<int>("beeps");

        const QString noAnswer = QStringLiteral("No answer from MODEM unit");
        const QString readOk = QStringLiteral("All Channels are succesfully read");
        const QString writeOk = QStringLiteral("All channels are successfully written");
        const QString unavailable = QStringLiteral("Device unavailable, change serial port");
        struct Row {
            Fault fault;
            const char* name;
            QString read;
            int readBeeps;
            QString write;
            int writeBeeps;
        };
        const Row rows[] = {
            {Fault::Silence, "silence", noAnswer, 1, noAnswer, 1},
            {Fault::Answer57Chars, "57 characters",
             "String lenght error: bytes are  57 , expected 58 Bytes", 1, writeOk, 0},
            {Fault::Answer59Chars, "59 characters",
             "String lenght error: bytes are  59 , expected 58 Bytes", 1, writeOk, 0},
            {Fault::LowerCaseHex, "lower-case hex", "String error: character not HEX", 1, writeOk,
             0},
            {Fault::BadChecksum, "bad checksum", "Checksum Error: not programmed radiomodem", 1,
             writeOk, 0},
            {Fault::WrongChannel, "wrong channel", "Ch. number not matching with current", 1,
             writeOk, 0},
            {Fault::Band0, "band 0", "Error: band is  0; not supported in this version", 1,
             "Error: band is  0; not supported in this version", 1},
            {Fault::Band9, "band 9", "Error: band is  9; not supported in this version", 1,
             "Error: band is  9; not supported in this version", 1},
            {Fault::AckLowNibbleNot6, "ack 0x35", readOk, 0, "Answer: 35 Expected 6 (ACK)", 1},
            {Fault::TwoCharAck, "two-character ack", readOk, 0, "Answer: 36 Expected 6 (ACK)", 1},
            {Fault::AckOtherBand, "ack of band 7", readOk, 0,
             "Bands do not match, please reinsert values and press WRITE again", 1},
            {Fault::LateAnswer, "late answer", noAnswer, 1, noAnswer, 1},
            // A port failure: reported without a beep.
            {Fault::HangUp, "hang-up", unavailable, 0, unavailable, 0},
        };
        for (const Row& row : rows) {
            QTest::addRow("read, %s", row.name)
                << Path::Read << row.fault << row.read << row.readBeeps;
            QTest::addRow("write, %s", row.name)
                << Path::Write << row.fault << row.write << row.writeBeeps;
            // The faults of read answers do not concern it.
            if (row.write != writeOk) {
                QTest::addRow("table, %s", row.name)
                    << Path::Table << row.fault << row.write << row.writeBeeps;
            }
        }
    }

    void faults() {
        QFETCH(Path, path);
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        QFETCH(int, beeps);
        constexpr int kAt = 5;
        QVERIFY(setUp(3));
        for (int c = 0; c < kChannelCount; ++c) {
            sim_->channels().set(c, SysCodeField, static_cast<std::uint8_t>(60 + c));
        }
        sim_->setFault(fault, kAt);
        engine().setTimerScale(TimerScaleFor(fault));
        const ChannelTable tableBefore = form_.model().table;
        const QStringList gridBefore = GridTexts(grid());
        const bool succeeds = message.startsWith(QStringLiteral("All "));

        if (path == Path::Table) {
            link().OpenLinkPort();
            link().WriteTableToModem();
            QVERIFY(RunUntil([this] { return exchangeOver(); }, kExchangeTimeoutMs));
        } else {
            QVERIFY(press(path == Path::Read ? ctl::ReadData(*form_) : ctl::WriteData(*form_)));
        }
        verifyIdle();
        QCOMPARE(this->message(), message);
        QCOMPARE(ui_.beeps, beeps);

        if (path == Path::Read) {
            QCOMPARE(sim_->readRequestCount(), succeeds ? 8 : kAt + 1);
            // Only a complete read changes the table: a failed one leaves all of it.
            for (int c = 0; c < kChannelCount; ++c) {
                QCOMPARE(int(form_.model().table.at(c, SysCodeField)),
                         succeeds ? 60 + c : int(tableBefore.at(c, SysCodeField)));
            }
            if (!succeeds) {
                QCOMPARE(GridTexts(grid()), gridBefore);
                QCOMPARE(form_.model().currentBand, 3);
                QVERIFY(form_.modelSelection().entry(3)->isEnabled());
            }
            return;
        }
        for (int c = 0; c < kChannelCount; ++c) {
            const bool sent = succeeds || c <= kAt;
            QCOMPARE(sim_->lastFrame(c).isEmpty(), !sent);
        }
        if (fault == Fault::AckOtherBand) {
            QCOMPARE(ui_.boxes.size(), 1);
            QCOMPARE(ui_.boxes[0].text, message);
            QCOMPARE(ui_.boxes[0].title, QStringLiteral("Band mismatch"));
            QCOMPARE(ui_.boxes[0].icon, UiServices::Icon::None);
            QCOMPARE(ui_.boxes[0].buttons, UiServices::Buttons::Ok);
            QCOMPARE(form_.model().currentBand, 7);
            QVERIFY(form_.modelSelection().entry(7)->isChecked());
            QVERIFY(!form_.modelSelection().entry(7)->isEnabled());
            QCOMPARE(grid().RxFreq[0]->text(), QStringLiteral("436.006.25"));
            QVERIFY(!ctl::paste(*form_)->isEnabled());
        } else {
            QVERIFY(ui_.boxes.isEmpty());
            QCOMPARE(form_.model().currentBand, 3);
            // The write's own finish disables the model menu; a refused acknowledgement or a
            // port failure at the answer timer leaves it as it was.
            QCOMPARE(form_.modelSelection().entry(3)->isEnabled(), !succeeds);
        }
    }

    // After a hang-up the next Read opens the port anew, on the modem now behind COM 1.
    void readAfterAHangUp() {
        QVERIFY(setUp(3));
        sim_->setFault(Fault::HangUp, 2);
        engine().setTimerScale(TimerScaleFor(Fault::HangUp));
        QVERIFY(press(ctl::ReadData(*form_)));
        QCOMPARE(message(), QStringLiteral("Device unavailable, change serial port"));
        sim_->setFault(Fault::None);
        QVERIFY(sim_->start());
        PortMap::setOverride(1, sim_->devicePath());
        QVERIFY(press(ctl::ReadData(*form_)));
        QCOMPARE(message(), QStringLiteral("All Channels are succesfully read"));
        QCOMPARE(opens_, 2);
    }

    // Faults of the port and of the device behind it, on a Read and a Write. Each ends with
    // its message and the link idle; a failed read leaves the grid as it was; and once the
    // fault is gone the next Read succeeds. A failure the user can mend is also told in plain
    // words on the help line, until the next exchange starts.
    void portFaults_data() {
        QTest::addColumn<PortFault>("fault");
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("advice");    // the start of the help line's text
        QTest::addColumn<QString>("whileAway"); // a Read's message while the fault lasts

        const QString unavailable = QStringLiteral("Device unavailable, change serial port");
        const QString busy = QStringLiteral("Run-time error, code:  8005");
        const QString inUse = QStringLiteral("COM 1 is in use by another program");
        const QString denied = QStringLiteral("Run-time error, code:  8006");
        const QString noRights = QStringLiteral("No permission to use COM 1");
        QTest::newRow("hang-up during a read") << PortFault::HangUp << false << unavailable << ""
                                               << "";
        QTest::newRow("hang-up during a write") << PortFault::HangUp << true << unavailable << ""
                                                << "";
        QTest::newRow("device gone during a read")
            << PortFault::Vanish << false << unavailable << "" << unavailable;
        QTest::newRow("device gone during a write")
            << PortFault::Vanish << true << unavailable << "" << unavailable;
        QTest::newRow("held by another program, read")
            << PortFault::HeldLocked << false << busy << inUse << busy;
        QTest::newRow("held by another program, write")
            << PortFault::HeldLocked << true << busy << inUse << busy;
        QTest::newRow("held exclusively, read")
            << PortFault::HeldExclusive << false << busy << inUse << busy;
        QTest::newRow("no permission, read")
            << PortFault::NoPermission << false << denied << noRights << denied;
        QTest::newRow("no permission, write")
            << PortFault::NoPermission << true << denied << noRights << denied;
    }

    void portFaults() {
        QFETCH(PortFault, fault);
        QFETCH(bool, write);
        QFETCH(QString, message);
        QFETCH(QString, advice);
        QFETCH(QString, whileAway);
        constexpr int kAt = 2; // early, to keep the row short: channels 0 and 1 are done
        const bool root = ::geteuid() == 0;
        if (fault == PortFault::HeldExclusive && root) {
            QSKIP("an exclusive hold does not stop root");
        }
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyQZ4T"));
        QVERIFY(setUp(3, false, fault == PortFault::Vanish ? link : QString()));
        for (int c = 0; c < kChannelCount; ++c) {
            sim_->channels().set(c, SysCodeField, static_cast<std::uint8_t>(60 + c));
        }
        const ChannelTable tableBefore = form_.model().table;
        const QStringList gridBefore = GridTexts(grid());

        // The fault, and how it goes away again.
        std::unique_ptr<QSerialPort> other;
        int exclusiveFd = -1;
        std::function<void()> mend;
        switch (fault) {
        case PortFault::HangUp:
        case PortFault::Vanish:
            sim_->setFault(Fault::HangUp, kAt);
            engine().setTimerScale(TimerScaleFor(Fault::HangUp));
            mend = [&] {
                sim_->setFault(Fault::None);
                QVERIFY(sim_->start(fault == PortFault::Vanish ? link : QString()));
                PortMap::setOverride(1, sim_->devicePath());
            };
            break;
        case PortFault::HeldLocked:
            other = std::make_unique<QSerialPort>(sim_->devicePath());
            QVERIFY(other->open(QIODevice::ReadWrite));
            mend = [&] { other->close(); };
            break;
        case PortFault::HeldExclusive:
            exclusiveFd = ::open(QFile::encodeName(sim_->slavePath()).constData(),
                                 O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(exclusiveFd >= 0);
            QCOMPARE(::ioctl(exclusiveFd, TIOCEXCL), 0);
            // The simulator keeps the line open too, so the hold is ended as such (on a
            // device of its own, the last close would end it).
            mend = [&] {
                ::ioctl(exclusiveFd, TIOCNXCL);
                ::close(exclusiveFd);
            };
            break;
        case PortFault::NoPermission:
            // Permission bits do not stop root: then the port itself refuses, as it would.
            if (root) {
                refuseOpen_ = 8006;
                mend = [&] { refuseOpen_ = 0; };
            } else {
                QVERIFY(QFile::setPermissions(sim_->slavePath(), QFileDevice::Permissions()));
                mend = [&] {
                    QFile::setPermissions(sim_->slavePath(),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                };
            }
            break;
        }

        QPushButton* button = write ? ctl::WriteData(*form_) : ctl::ReadData(*form_);
        button->click();
        QVERIFY(RunUntil([this] { return exchangeOver(); }, kExchangeTimeoutMs));
        verifyIdle();
        QCOMPARE(this->message(), message);
        QCOMPARE(ui_.beeps, 0); // a port failure: no beep
        QCOMPARE(GridTexts(grid()), write ? GridTexts(grid()) : gridBefore);
        QCOMPARE(form_.model().currentBand, 3);
        if (advice.isEmpty()) {
            QVERIFY(!form_->statusLine().Info1()->text().contains(QStringLiteral("COM 1")));
        } else {
            QVERIFY2(form_->statusLine().Info1()->text().startsWith(advice),
                     qPrintable(form_->statusLine().Info1()->text()));
        }
        const bool started = fault == PortFault::HangUp || fault == PortFault::Vanish;
        if (started && !write) {
            // Channels 0..4 came, yet the table and the grid are as they were.
            QVERIFY(form_.model().table == tableBefore);
        }
        if (!started) {
            QCOMPARE(sim_->readRequestCount() + sim_->writeFrameCount(), 0);
        }

        if (!whileAway.isEmpty()) {
            ctl::ReadData(*form_)->click();
            QVERIFY(RunUntil([this] { return exchangeOver(); }, kExchangeTimeoutMs));
            QCOMPARE(this->message(), whileAway);
            verifyIdle();
        }
        mend();
        QVERIFY(press(ctl::ReadData(*form_)));
        QCOMPARE(this->message(), QStringLiteral("All Channels are succesfully read"));
        QCOMPARE(form_->statusLine().Info1()->text(), QString());
        for (int c = 0; c < kChannelCount; ++c) {
            QCOMPARE(grid().SysCode[c]->text(),
                     QString::number(sim_->channels().at(c, SysCodeField)));
        }
        verifyIdle();
    }

    void aNumberWithoutDevice_data() {
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("comPort");
        QTest::newRow("read, COM 9 on a missing device") << false << 9;
        QTest::newRow("write, COM 9 on a missing device") << true << 9;
        QTest::newRow("read, port 0") << false << 0;
        QTest::newRow("write, port 17") << true << 17;
    }

    void aNumberWithoutDevice() {
        QFETCH(bool, write);
        QFETCH(int, comPort);
        QVERIFY(setUp(3));
        // A name of this process's own: the rows run side by side, and a serial port's lock
        // file is named for its device.
        PortMap::setOverride(
            9,
            QStringLiteral("/dev/qz4t-no-such-device-%1").arg(QCoreApplication::applicationPid()));
        form_.model().comPort = comPort;
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        (write ? ctl::WriteData(*form_) : ctl::ReadData(*form_))->click();
        QCOMPARE(message(), QStringLiteral("Device unavailable, change serial port"));
        verifyIdle();
        QCOMPARE(ui_.beeps, 0);
        QCOMPARE(form_.model().comPort, comPort);
        QVERIFY(!engine().port().isOpen());
        if (write) {
            QCOMPARE(QApplication::focusWidget(), ctl::WriteData(*form_));
        }
        QCOMPARE(sim_->readRequestCount() + sim_->writeFrameCount(), 0);
        QCOMPARE(form_.model().currentBand, 3);
    }

    // Whatever the modem's side puts on the line, the exchange ends with the link idle.
    void noiseOnTheLine_data() {
        QTest::addColumn<QByteArray>("noise");
        QByteArray all;
        for (int i = 0; i < 256; ++i) {
            all += static_cast<char>(i);
        }
        QTest::newRow("every byte value") << all;
        QTest::newRow("a flood") << QByteArray(20000, '\x36');
    }

    void noiseOnTheLine() {
        QFETCH(QByteArray, noise);
        QVERIFY(setUp(3));
        engine().setTimerScale(1.0); // as much of the noise in each window as the window sees
        sim_->setFault(Fault::Silence);
        connect(sim_.get(), &ModemSimulator::frameReceived, this,
                [this, noise] { sim_->injectOutput(noise); });
        for (QPushButton* button : {ctl::ReadData(*form_), ctl::WriteData(*form_)}) {
            QVERIFY(press(button));
            verifyIdle();
            QVERIFY(!message().isEmpty());
            QVERIFY(message() != QStringLiteral("No answer from MODEM unit"));
        }
    }
};

QTEST_MAIN(TestLinkEndToEnd)
#include "tst_link_e2e.moc"
