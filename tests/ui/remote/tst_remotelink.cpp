// The window's remote Read and Write over a scripted port, tick by tick: the dialog first,
// the frames and their retries, the endings with the band adoption, the failures, the wait
// display and the cancel by Escape or by closing the window.

#include "Controls.h"
#include "FakeUi.h"
#include "LinkFakes.h"
#include "ShownTable.h"

#include "core/model/ChannelTable.h"
#include "core/model/Defaults.h"
#include "core/remote/RemoteFrames.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/StatusLine.h"
#include "ui/link/LinkController.h"
#include "ui/remote/Form5.h"
#include "ui/remote/RemoteController.h"
#include "ui/remote/RemoteProgress.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace qz4t;

namespace {

// Plays remote Read and Write against a FakePort, with time moved by hand. A test puts an answer
// in port_->respond or an error in port_->failure, press() answers the dialog and lets the first
// frame go out, and engine().tick() then stands for the end of one wait: the engine looks at what
// came in and either finishes or sends the frame again, up to five in all. The checks read
// port_->written, the status line, the model and the grid. The helpers here build such answers
// from a channel table.
QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

// The read answer of a distant modem at `address` holding `table` in `band`.
QByteArray DistantAnswer(int address, const ChannelTable& table, int band) {
    // One address byte and eight channel blocks of 28 bytes make 225 bytes, the length a read has
    // to see before it accepts the answer.
    QByteArray answer(1, static_cast<char>(address));
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelBlock block = MakeChannelBlock(table, c, band);
        answer.append(reinterpret_cast<const char*>(block.data()), static_cast<int>(block.size()));
    }
    return answer;
}

// A table unlike any band's defaults.
ChannelTable Distant() {
    ChannelTable table;
    FillDefaults(table, 5);
    for (int c = 0; c < kChannelCount; ++c) {
        // Channels 0 to 7 get 20 to 27, so a mixed-up channel order would show as well as a
        // missing update.
        table.set(c, ItsAdrField, static_cast<std::uint8_t>(20 + c));
    }
    return table;
}

} // namespace

class TestRemoteLink : public QObject {
    Q_OBJECT

    FakeUi ui_;
    MainWindow form_;
    // Borrowed: the window side owns the port, so this pointer is valid until form_ is reset and
    // is set anew by the factory in init.
    FakePort* port_ = nullptr;

    LinkEngine& engine() { return form_.link().engine(); }
    RemoteController& remote() { return form_.remote(); }
    StatusLine& status() { return form_->statusLine(); }

    // Presses `button` in remote mode and answers the address dialog with the four texts (or
    // cancels it when `system` is null).
    void press(QPushButton* button, const char* system, const char* digi = "",
               const char* target = "12", const char* pwSavOff = "0") {
        bool shown = false;
        // Has to be queued before the click, which blocks in the dialog's event loop. The captured
        // locals are still alive then, since press() cannot return before the dialog has closed.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<Form5*>(QApplication::activeModalWidget());
            if (!dialog) {
                return;
            }
            shown = true;
            if (!system) {
                dialog->RemoteCancel->click();
                return;
            }
            dialog->R_System->setText(QString::fromLatin1(system));
            dialog->R_Digi->setText(QString::fromLatin1(digi));
            dialog->R_Target->setText(QString::fromLatin1(target));
            dialog->R_PwSavOff->setText(QString::fromLatin1(pwSavOff));
            dialog->RemoteOk->click();
        });
        button->click();
        // A failure here leaves press() alone; the calling test goes on, already marked as failed.
        QVERIFY(shown);
        // The window is active again, as after any modal dialog.
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    // The timer is checked too, because one left running would still tick after the window and the
    // engine report idle.
    bool idle() { return form_.linkIdle() && engine().idle() && !engine().Timer1()->isActive(); }

private slots:
    void init() {
        MainWindowOptions options;
        options.makeSerialPort = [this] {
            auto port = std::make_unique<FakePort>();
            // The plain pointer is taken before the ownership moves to the caller.
            port_ = port.get();
            return port;
        };
        // ui_ lives through all the tests, so its beep count has to start again for each.
        ui_.reset();
        form_ = CreateMainWindow(ui_, options);
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        form_->modeActions().selectRemote();
    }
    void cleanup() { form_.reset(); }

    void silentTargetGetsFiveFramesThenNoAnswer() {
        press(ctl::ReadData(*form_), "5");
        // The first frame is out when press() returns, before any tick.
        QCOMPARE(port_->written.size(), 1);
        QCOMPARE(port_->written[0].size(), 59);
        // 0x45 is 0x40 plus the system code 5, 0x01 counts the addresses that follow, and 0x0C is
        // the target 12.
        QVERIFY(port_->written[0].startsWith("\x45\x01\x0C"));
        QCOMPARE(status().errMsg1(), QStringLiteral("Wait - Reading in progress"));
        QCOMPARE(status().Info1()->text(), QString()); // cleared after the dialog
        QVERIFY(!form_.linkIdle());
        QCOMPARE(engine().Timer1()->interval(), 1500);
        QCOMPARE(status().Timer2()->interval(), RemoteController::kWaitTickMs);
        // The 1500 ms of the wait are rounded up to 2 s.
        QCOMPARE(remote().progress().text(), QStringLiteral("1 of 5 \u00B7 2 s"));
        QVERIFY(ctl::Frame1(*form_)->isVisible());
        // press() sent frame 1, so the four ticks send frames 2 to 5, each a copy of the first.
        for (int frame = 2; frame <= 5; ++frame) {
            engine().tick();
            QCOMPARE(port_->written.size(), frame);
            QCOMPARE(port_->written.last(), port_->written.first());
            QCOMPARE(remote().state().RemoteAttempt, frame);
            QVERIFY(remote().progress().text().startsWith(QStringLiteral("%1 of 5").arg(frame)));
        }
        // The fifth frame gets its full wait too; it takes one more tick to end the run, and that
        // tick sends nothing.
        QVERIFY(!form_.linkIdle());
        engine().tick();
        QCOMPARE(port_->written.size(), 5);
        QCOMPARE(status().errMsg1(), QStringLiteral("No answer from MODEM unit"));
        QVERIFY(idle());
        QVERIFY(port_->opened); // the port stays open
        QCOMPARE(port_->opens, 1);
        QCOMPARE(form_->focusWidget(), ctl::ReadData(*form_));
        QVERIFY(!ctl::Frame1(*form_)->isVisible());
        QVERIFY(!remote().running());
        QCOMPARE(ui_.beeps, 0);
    }

    void readOfAnotherBandThroughDigipeaters() {
        // Enabled by hand, so that finding it disabled at the end is the work of the band change.
        ctl::paste(*form_)->setEnabled(true);
        const ChannelTable distant = Distant();
        int answered = 0;
        port_->respond = [&](const QByteArray&) {
            // The first answer one byte short: the frame goes out again.
            const QByteArray answer = DistantAnswer(200, distant, 5);
            // left(224) drops the last of the 225 bytes, and the counter makes this happen for the
            // first frame alone.
            return answered++ == 0 ? answer.left(224) : answer;
        };
        press(ctl::ReadData(*form_), "0", "5,17", "200", "0");
        // System 0 gives 0x40. Three addresses follow: the digipeaters 5 and 17 (0x11) in the
        // order typed, then the target 200 (0xC8).
        QCOMPARE(port_->written[0].left(5), QByteArray("\x40\x03\x05\x11\xC8"));
        // Two digipeaters on the way make the wait three times the 1500 ms of a direct read.
        QCOMPARE(engine().Timer1()->interval(), 4500);
        // This tick finds 224 bytes and repeats the frame; the next one finds 225 and takes them
        // over.
        engine().tick();
        QCOMPARE(port_->written.size(), 2);
        engine().tick();
        QCOMPARE(status().errMsg1(), QStringLiteral("All Channels are succesfully read"));
        QVERIFY(idle());
        QCOMPARE(form_.model().currentBand, 5);
        QCOMPARE(form_.model().modemBand, 5);
        for (int c = 0; c < kChannelCount; ++c) {
            // The channel number is checked against the row index, the fields from 2 on against
            // the distant table.
            QCOMPARE(int(form_.model().table.at(c, ChannelNumber)), c);
            for (int f = 2; f <= kRecordFields; ++f) {
                QCOMPARE(int(form_.model().table.at(c, f)), ShownByte(distant, c, f));
            }
            QCOMPARE(form_->grid().ItsAdr[c]->text(), QString::number(20 + c));
        }
        QVERIFY(!ctl::paste(*form_)->isEnabled());
        QVERIFY(!ctl::paste_to_all(*form_)->isEnabled());
        for (QAction* model : ctl::bandselector(*form_)->actions()) {
            QVERIFY(!model->isEnabled());
        }
    }

    void band9LeavesTableAndGridAlone() {
        ctl::paste(*form_)->setEnabled(true);
        const ChannelTable before = form_.model().table;
        const QString itsAdr = form_->grid().ItsAdr[0]->text();
        port_->respond = [](const QByteArray&) { return DistantAnswer(12, Distant(), 9); };
        press(ctl::ReadData(*form_), "5");
        // The answer has the full length and the right address, so the band alone is what ends the
        // run, and at the first tick without a repeat.
        engine().tick();
        QCOMPARE(status().errMsg1(),
                 QStringLiteral("Error: band is  9; not supported in this version"));
        QVERIFY(idle());
        QCOMPARE(port_->written.size(), 1);
        QCOMPARE(form_.model().table, before);
        QCOMPARE(form_.model().currentBand, 3);
        QCOMPARE(form_->grid().ItsAdr[0]->text(), itsAdr);
        // The refused band also leaves the menu as it was, unlike an adopted one.
        QVERIFY(ctl::paste(*form_)->isEnabled());
    }

    void writeFromTheGrid() {
        form_->grid().ItsAdr[3]->setText(QStringLiteral("77"));
        ctl::SSTab1(*form_)->setCurrentIndex(Form1::AdvancedTab);
        // The table is read when the frame is written, not when the lambda is made, so the answer
        // matches a table that has taken the grid in.
        port_->respond = [this](const QByteArray&) {
            // The write answer is the target address, a byte with the band in its high half (0x30
            // for band 3) and fields 2 to 6 of channel 0.
            QByteArray ack("\x02\x30");
            for (int f = 2; f <= 6; ++f) {
                ack += static_cast<char>(form_.model().table.at(0, f));
            }
            return ack;
        };
        press(ctl::WriteData2(*form_), "1", "", "2", "50");
        QCOMPARE(port_->written.size(), 1);
        const QByteArray frame = port_->written[0];
        QCOMPARE(frame.size(), 3 + 224);
        // Three header bytes and the blocks of channels 0 to 2 come first, 3 + 3 * 28 = 87. Fields
        // count from 1, hence the - 1.
        QCOMPARE(int(static_cast<std::uint8_t>(frame[3 + 3 * 28 + ItsAdrField - 1])), 77);
        // The length is passed along so that zero bytes do not cut the text short. The temporary
        // block lives until the whole comparison is done, which is long enough for Bytes to copy
        // it.
        QCOMPARE(frame.mid(3 + 3 * 28, 28),
                 Bytes(std::string(reinterpret_cast<const char*>(
                                       MakeChannelBlock(form_.model().table, 3, 3).data()),
                                   28)));
        QCOMPARE(status().errMsg1(), QStringLiteral("Wait - Writing in progress"));
        // The write waits 4900 ms in all, against the 1500 ms of a direct read.
        QCOMPARE(engine().Timer1()->interval(), 1500 + 2000 + 2 * 700);
        engine().tick();
        QCOMPARE(status().errMsg1(), QStringLiteral("All Channels are succesfully Write"));
        QVERIFY(idle());
        QCOMPARE(form_->focusWidget(), ctl::WriteData2(*form_));
    }

    void writeOfAnotherBandIsNotRepeated() {
        port_->respond = [this](const QByteArray&) {
            // 0x70 reports band 7 while the window holds band 3; the rest of the answer is the
            // same as for a good write.
            QByteArray ack("\x02\x70");
            for (int f = 2; f <= 6; ++f) {
                ack += static_cast<char>(form_.model().table.at(0, f));
            }
            return ack;
        };
        press(ctl::WriteData(*form_), "1", "", "2");
        engine().tick();
        QCOMPARE(status().errMsg1(),
                 QStringLiteral("Write error: band do not match. Please read data before write"));
        // A mismatch is final: unlike a short answer it brings no second frame.
        QCOMPARE(port_->written.size(), 1);
        QVERIFY(idle());
        // A read takes over the band of the modem, a write does not.
        QCOMPARE(form_.model().currentBand, 3);
        QCOMPARE(form_->focusWidget(), ctl::WriteData(*form_));
    }

    // The call index counts from 0, so write 0 is the first write and read 1 the second read.
    // frames is the number of frames on the port by the end: none if opening or writing fails, one
    // if the failure comes with the answer.
    void portFailures_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("frames");
        QTest::newRow("open fails, 8002") << int(FakePort::Op::Open) << 0 << 8002 << 0;
        QTest::newRow("first write fails, 57") << int(FakePort::Op::Write) << 0 << 57 << 0;
        QTest::newRow("reading the answer fails, 68") << int(FakePort::Op::Read) << 1 << 68 << 1;
    }

    void portFailures() {
        QFETCH(int, op);
        QFETCH(int, call);
        QFETCH(int, number);
        QFETCH(int, frames);
        port_->failure = FakePort::Failure{FakePort::Op(op), call, number};
        press(ctl::ReadData(*form_), "5");
        // A failed open or write ends the run inside press() already. The failed read shows up
        // only when the engine looks for the answer, which takes a tick.
        if (!idle()) {
            engine().tick();
        }
        QCOMPARE(status().errMsg1(), QStringLiteral("Error code: %1").arg(number));
        QCOMPARE(port_->written.size(), frames);
        QVERIFY(idle());
        QVERIFY(!remote().running());
        QVERIFY(!ctl::Frame1(*form_)->isVisible());
        QCOMPARE(form_->focusWidget(), ctl::ReadData(*form_));
    }

    void escapeAndCloseCancel() {
        const ChannelTable before = form_.model().table;
        const QString itsAdr = form_->grid().ItsAdr[0]->text();
        // A complete, acceptable answer is waiting at the port, so an unchanged table shows that
        // the cancel drops it.
        port_->respond = [](const QByteArray&) { return DistantAnswer(12, Distant(), 5); };
        press(ctl::ReadData(*form_), "5");
        QVERIFY(remote().running());
        // Nothing else starts meanwhile.
        form_.link().readCommand();
        // The local read asked for during the remote one has written nothing.
        QCOMPARE(port_->written.size(), 1);
        // The key is sent to a grid box, so the cancel has to work while the user is in the grid.
        QTest::keyClick(form_->grid().ItsAdr[2], Qt::Key_Escape);
        QCOMPARE(status().errMsg1(), QStringLiteral("Remote read cancelled"));
        QVERIFY(idle());
        QVERIFY(!remote().running());
        QVERIFY(!ctl::Frame1(*form_)->isVisible());
        QCOMPARE(form_.model().table, before);
        QCOMPARE(form_->grid().ItsAdr[0]->text(), itsAdr);
        // Escape with nothing running does nothing.
        QTest::keyClick(form_->grid().ItsAdr[2], Qt::Key_Escape);
        QCOMPARE(status().errMsg1(), QStringLiteral("Remote read cancelled"));

        press(ctl::WriteData(*form_), "5");
        QVERIFY(remote().running());
        // form_ still holds the window after the close, so its status line and engine can be
        // checked.
        form_->close();
        QCOMPARE(status().errMsg1(), QStringLiteral("Remote write cancelled"));
        QVERIFY(engine().idle());
        QVERIFY(!engine().Timer1()->isActive());
    }

    void cancelledDialogSendsNothing() {
        press(ctl::ReadData(*form_), nullptr);
        // Either is fine here: no port made at all, or one that nothing was written to.
        QVERIFY(port_ == nullptr || port_->written.isEmpty());
        QVERIFY(idle());
        // The hint of the dialog is cleared after a cancel as well as after an OK.
        QCOMPARE(status().Info1()->text(), QString());
        QCOMPARE(status().Info2()->text(), QString());
        // Opening the dialog set this value and Cancel left it, which tells the caller that
        // nothing was confirmed.
        QCOMPARE(remote().state().RemoteDialogResult, RemoteState::kDialogOpen);
    }

    void progressCaption() {
        // Arguments are the frame, the number of frames and the milliseconds left. Seconds round
        // up, so 41500 gives 42 and 1 gives 1, and 0 s appears only when nothing is left.
        QCOMPARE(RemoteProgress::caption(1, 5, 41500), QStringLiteral("1 of 5 \u00B7 42 s"));
        QCOMPARE(RemoteProgress::caption(5, 5, 1), QStringLiteral("5 of 5 \u00B7 1 s"));
        QCOMPARE(RemoteProgress::caption(2, 5, 0), QStringLiteral("2 of 5 \u00B7 0 s"));
        press(ctl::ReadData(*form_), "5");
        RemoteProgress& progress = remote().progress();
        // 1000 of the 1500 ms are gone, and the 500 left round up to 1 s.
        progress.advanceForTest(1000);
        progress.refresh();
        QCOMPARE(progress.text(), QStringLiteral("1 of 5 \u00B7 1 s"));
        QVERIFY(form_->progress().widthTwips() > 15);
        // The caption also goes into the accessible description, so a screen reader gets the same
        // progress.
        QVERIFY(ctl::Frame1(*form_)->accessibleDescription().contains(progress.text()));
        // Ends the run that press() started, so no wait is pending when cleanup destroys the
        // window.
        engine().cancel();
    }
};

QTEST_MAIN(TestRemoteLink)
#include "tst_remotelink.moc"
