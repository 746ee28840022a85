// The port selector, opened from the Options menu of the main window.

#include "Controls.h"
#include "FakeUi.h"
#include "LinkFakes.h"

#include "link/port/PortMap.h"
#include "ui/base/StatusLine.h"
#include "ui/link/Form2.h"
#include "ui/link/LinkController.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

// Each test gets a fresh main window whose serial port is a FakePort, reached through port_. The
// tests open the dialog by selector(), act on it from inside its modal loop, and then look at the
// model, the port map and the fake port for what OK or Cancel has changed.
class TestForm2 : public QObject {
    Q_OBJECT

    FakeUi ui_;
    // Built on ui_, and declared after it so that it is destroyed first.
    MainWindow form_;
    // Borrowed: the window's side owns the port. It points to a live object only from init() until
    // cleanup() resets form_.
    FakePort* port_ = nullptr;

    LinkEngine& link() { return form_.link().engine(); }
    int comPort() { return form_.model().comPort; }

    // Triggers the menu entry; `act` runs on the dialog if one opens. Returns whether it did.
    bool selector(const std::function<void(Form2&)>& act) {
        bool opened = false;
        // Queued before the menu entry is triggered, because trigger() does not return while the
        // modal dialog is open; the timer then fires inside the dialog's own event loop.
        QTimer::singleShot(0, this, [&] {
            // With no modal dialog, or one of another type, the cast gives null and `opened` stays
            // false.
            if (auto* dialog = qobject_cast<Form2*>(QApplication::activeModalWidget())) {
                opened = true;
                act(*dialog);
                // A dialog left open would keep trigger() from returning. This also covers a check
                // that fails inside `act`, since it leaves only that function and not the test.
                if (dialog->isVisible()) {
                    dialog->reject();
                }
            }
        });
        ctl::configport(*form_)->trigger();
        // If no dialog opened, the timer is still waiting. It has to fire here, while the locals
        // it captures by reference exist.
        QCoreApplication::processEvents();
        return opened;
    }

private slots:
    void init() {
        MainWindowOptions options;
        options.makeSerialPort = [this] {
            auto port = std::make_unique<FakePort>();
            // The raw pointer is taken before the ownership is handed over with the return.
            port_ = port.get();
            return port;
        };
        form_ = CreateMainWindow(ui_, options);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    void cleanup() {
        // From here on port_ is dangling, until the next init() sets it again.
        form_.reset();
        // Overrides belong to the whole process, not to the window, so they would otherwise reach
        // the next test. cleanup() runs after a failed test too.
        PortMap::clearOverrides();
    }

    void listsSixteenPortsWithTheCurrentOneSelected() {
        QVERIFY(selector([](Form2& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Serial Port Selector"));
            QCOMPARE(dialog.Frame1->title(), QStringLiteral("Choose Serial Port"));
            QCOMPARE(dialog.SelComOk->text(), QStringLiteral("OK"));
            QCOMPARE(dialog.SelComCancel->text(), QStringLiteral("Cancel"));
            QCOMPARE(dialog.List1->topLevelItemCount(), 16);
            for (int i = 0; i < 16; ++i) {
                const QTreeWidgetItem* item = dialog.List1->topLevelItem(i);
                QCOMPARE(item->text(0), QStringLiteral("COM %1").arg(i + 1));
                // Compared with what PortMap gives, not with fixed names, so a device stored for a
                // number does not break the test.
                QCOMPARE(item->text(1), PortMap::devicePath(i + 1));
            }
            QCOMPARE(dialog.List1->currentItem(), dialog.List1->topLevelItem(0));
            QVERIFY(dialog.List1->topLevelItem(0)->isSelected());
        }));
    }

    // On entry a screen reader hears the current entry (it is made current again once the list
    // has the focus, selection unchanged); the device box has a label of its own.
    void theCurrentEntryIsToldOnEntryAndTheDeviceBoxIsLabelled() {
        // COM 3 is row 2 of the list, as rows count from 0.
        form_.model().comPort = 3;
        QVERIFY(selector([](Form2& dialog) {
            QCOMPARE(dialog.DevicePath->accessibleName(), QStringLiteral("Device"));
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("DeviceLabel"));
            QVERIFY(label != nullptr);
            QCOMPARE(label->buddy(), dialog.DevicePath);
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            // The focus is moved away from the list first, so that setting it on the list below is
            // a real change of focus.
            dialog.SelComOk->setFocus();
            // Created only now, so the signals sent while the dialog was being filled are not
            // counted.
            QSignalSpy current(dialog.List1->selectionModel(),
                               &QItemSelectionModel::currentChanged);
            dialog.List1->setFocus(Qt::TabFocusReason);
            // The entry is made current again after the focus event and not within setFocus(), so
            // the event loop has to run.
            QTRY_VERIFY(!current.isEmpty());
            // The first argument of currentChanged is the new index; the last signal must end on
            // the row of COM 3.
            QCOMPARE(current.last().at(0).toModelIndex().row(), 2);
            QCOMPARE(dialog.List1->currentItem(), dialog.List1->topLevelItem(2));
            QVERIFY(dialog.List1->topLevelItem(2)->isSelected());
            QCOMPARE(dialog.List1->selectedItems().size(), 1);
        }));
    }

    void okChoosesThePortAndCancelKeepsIt() {
        QVERIFY(selector([](Form2& dialog) {
            // Row 4 is COM 5. The same choice is dropped by Cancel and by the close box, and taken
            // over only by OK.
            dialog.List1->setCurrentItem(dialog.List1->topLevelItem(4));
            dialog.SelComCancel->click();
        }));
        QCOMPARE(comPort(), 1);
        QVERIFY(selector([](Form2& dialog) {
            dialog.List1->setCurrentItem(dialog.List1->topLevelItem(4));
            dialog.close(); // the close box
        }));
        QCOMPARE(comPort(), 1);
        QVERIFY(selector([](Form2& dialog) {
            dialog.List1->setCurrentItem(dialog.List1->topLevelItem(4));
            dialog.SelComOk->click();
        }));
        QCOMPARE(comPort(), 5);
        // The next Read opens port 5.
        ctl::ReadData(*form_)->click();
        QTRY_VERIFY(port_->opened);
        QCOMPARE(port_->number, 5);
        // Ends the read started above before the test goes on to leave the window.
        link().shutdown();
        link().closePort();
        for (QPushButton* button : {ctl::ReadData(*form_), ctl::WriteData(*form_)}) {
            button->setEnabled(true);
        }
    }

    void okClosesAnOpenPortEvenForTheSameNumber() {
        // Set directly on the fake, so the port counts as open without a read having to run.
        port_->opened = true;
        QVERIFY(selector([](Form2& dialog) {
            // COM 1 is already the current port: OK closes the open port although the number does
            // not change, while Cancel below leaves it open.
            QVERIFY(dialog.List1->topLevelItem(0)->isSelected());
            dialog.SelComOk->click();
        }));
        QVERIFY(!port_->opened);
        QCOMPARE(comPort(), 1);

        port_->opened = true;
        QVERIFY(selector([](Form2& dialog) { dialog.SelComCancel->click(); }));
        QVERIFY(port_->opened);
    }

    void noSelectionGivesPortZero() {
        // No row stands for 20, so the list opens without a selection, and OK then sets 0 and does
        // not keep 20.
        form_.model().comPort = 20; // a file can bring a number outside 1..16
        QVERIFY(selector([](Form2& dialog) {
            QVERIFY(dialog.List1->selectedItems().isEmpty());
            dialog.SelComOk->click();
        }));
        QCOMPARE(comPort(), 0);
        ctl::ReadData(*form_)->click();
        QCOMPARE(port_->number, 0);
    }

    void doesNothingWhileTheLinkIsBusy() {
        // Keeps the engine busy until the end of the test; the menu entry must then open no
        // dialog, which selector() reports as false.
        EngineHold busy(form_.engine());
        QVERIFY(busy.held());
        QVERIFY(!selector([](Form2&) {}));
        // The buttons follow the engine; enabling them by hand does not make the link idle.
        form_.link().EnableLinkButtons();
        QVERIFY(!selector([](Form2&) {}));
    }

    void remoteModeHandsTheCommandsOver() {
        // Counts the commands handed over, to tell them from those the local engine runs.
        struct Remote : RemoteBranch {
            int reads = 0, writes = 0;
            void readCommand() override { ++reads; }
            void writeCommand() override { ++writes; }
        } remote;
        LinkController& controller = form_.link();
        controller.setRemoteBranch(&remote);
        port_->opened = true;
        // Answers frames of 4 bytes only, and takes the channel digit from the third: the
        // character '2' less '0' gives 2. Other frames get an empty answer.
        port_->respond = [](const QByteArray& frame) {
            return frame.size() == 4 ? ModemAnswer(3, frame[2] - '0') : QByteArray();
        };
        form_->modeActions().selectRemote();
        ctl::ReadData(*form_)->click();
        ctl::WriteData2(*form_)->click();
        QCOMPARE(remote.reads, 1);
        QCOMPARE(remote.writes, 1);
        // Both commands went to the branch alone; nothing reached the local port although it is
        // open.
        QVERIFY(port_->written.isEmpty());
        // With the link busy, Read does nothing.
        {
            // Held only for this block, so the engine is free again for the local read that
            // follows.
            EngineHold busy(controller.engine());
            controller.readCommand();
            QCOMPARE(remote.reads, 1);
        }

        // Remote mode chosen while a local read runs hands nothing over; the read goes on.
        form_->modeActions().selectLocal();
        // Runs on the local engine, so remote.reads stays at 1 to the end of the test.
        controller.readCommand();
        form_->modeActions().selectRemote();
        // The local read still has the link, so neither command is handed over, nor kept for
        // later: both counts are still 1 when the read has ended.
        controller.readCommand();
        controller.writeCommand();
        LinkEngine& engine = controller.engine();
        // The engine is stepped by hand and does not wait for its timer. The limit of 20 ends the
        // loop even if the read never finishes, and the checks below then fail.
        for (int limit = 0; engine.Timer1()->isActive() && limit < 20; ++limit) {
            engine.tick();
        }
        QCOMPARE(remote.reads, 1);
        QCOMPARE(remote.writes, 1);
        QCOMPARE(form_->statusLine().errMsg1(),
                 QStringLiteral("All Channels are succesfully read"));
        QVERIFY(form_.linkIdle() && engine.idle());
        // `remote` is a local of this test, while the controller lives until cleanup(), so the
        // pointer must be taken back before the return.
        controller.setRemoteBranch(nullptr);
    }

    void remoteModeWithoutRemoteExchangesDoesNothing() {
        form_.link().setRemoteBranch(nullptr);
        // Taken beforehand, as the test asks only that the commands leave the message as it was.
        const QString before = form_->statusLine().errMsg1();
        form_->modeActions().selectRemote();
        ctl::ReadData(*form_)->click();
        ctl::WriteData(*form_)->click();
        QCOMPARE(port_->opens, 0);
        QCOMPARE(form_->statusLine().errMsg1(), before);
        QVERIFY(form_.linkIdle());
    }

    void assignsADeviceOnOkOnly() {
        const QString path = QStringLiteral("/dev/ttyQZ4T-test");
        // The number may already have a stored device, so Cancel is checked against this value and
        // not against an empty one.
        const QString before = PortMap::storedPath(3);
        QVERIFY(selector([&](Form2& dialog) {
            dialog.List1->setCurrentItem(dialog.List1->topLevelItem(2));
            dialog.DevicePath->setEditText(path);
            dialog.SelComAssign->click();
            // Assign changes the list at once, but the port map only with OK.
            QCOMPARE(dialog.List1->topLevelItem(2)->text(1), path);
            dialog.SelComCancel->click();
        }));
        QCOMPARE(PortMap::storedPath(3), before);
        QVERIFY(selector([&](Form2& dialog) {
            dialog.List1->setCurrentItem(dialog.List1->topLevelItem(2));
            dialog.DevicePath->setEditText(path);
            dialog.SelComAssign->click();
            dialog.SelComOk->click();
        }));
        QCOMPARE(PortMap::storedPath(3), path);
        QCOMPARE(PortMap::devicePath(3), path);
        // OK does two things here: it stores the device and chooses the selected row, so COM 3
        // becomes the port.
        QCOMPARE(comPort(), 3);
        // An empty path gives the number its default device again.
        QVERIFY(selector([&](Form2& dialog) {
            // COM 3 is the current port by now, so its row is already selected when the dialog
            // opens.
            dialog.DevicePath->setEditText(QString());
            dialog.SelComAssign->click();
            QCOMPARE(dialog.List1->topLevelItem(2)->text(1), PortMap::defaultPath(3));
            dialog.SelComOk->click();
        }));
        // The default is not stored as a path of its own: the entry is empty again, though the
        // list shows the default device.
        QVERIFY(PortMap::storedPath(3).isEmpty());
    }

    // A device the user gives a number wins over one attached for this run only (the
    // simulated modem of "--simulator" on COM 1); the other numbers keep theirs.
    void anAssignedDeviceReplacesTheRunOnlyOne() {
        const QString simulated = QStringLiteral("/tmp/qz4t-simulated-modem");
        const QString adapter = QStringLiteral("/dev/ttyQZ4T-adapter");
        PortMap::setOverride(1, simulated);
        // A second override that the dialog does not touch, to show that OK lifts only the one of
        // the number assigned.
        PortMap::setOverride(2, simulated);
        QVERIFY(selector([&](Form2& dialog) {
            dialog.List1->setCurrentItem(dialog.List1->topLevelItem(0));
            dialog.DevicePath->setEditText(adapter);
            dialog.SelComAssign->click();
            dialog.SelComCancel->click();
        }));
        // Cancel drops the assignment, so the override still decides.
        QCOMPARE(PortMap::devicePath(1), simulated);
        QVERIFY(selector([&](Form2& dialog) {
            dialog.List1->setCurrentItem(dialog.List1->topLevelItem(0));
            dialog.DevicePath->setEditText(adapter);
            dialog.SelComAssign->click();
            dialog.SelComOk->click();
        }));
        QCOMPARE(PortMap::devicePath(1), adapter);
        QCOMPARE(PortMap::storedPath(1), adapter);
        QCOMPARE(PortMap::devicePath(2), simulated);
        // A stored device outlasts the window, and cleanup() clears only the overrides, so it is
        // removed here.
        PortMap::resetDevicePath(1);
    }

    // Each number's device is marked present or missing, and an adapter plugged in or pulled
    // out while the dialog is open shows without anything pressed (a folder stands in for
    // /dev; a device typed for a number is followed the same way).
    void marksDevicesPresentOrMissingAsTheyComeAndGo() {
        QTemporaryDir dev;
        const QString adapter = dev.filePath(QStringLiteral("ttyUSB0"));
        const QString typed = dev.filePath(QStringLiteral("ttyACM7"));
        // Points COM 2 into the temporary folder, where the file does not exist yet, so its state
        // starts as missing.
        PortMap::setOverride(2, adapter);
        const auto state = [](Form2& dialog, int number) {
            // Numbers start at 1 and rows at 0: COM 2 is row 1.
            return dialog.List1->topLevelItem(number - 1)->text(Form2::kStateColumn);
        };
        QVERIFY(selector([&](Form2& dialog) {
            QCOMPARE(dialog.List1->headerItem()->text(Form2::kStateColumn),
                     QStringLiteral("State"));
            QCOMPARE(state(dialog, 2), QStringLiteral("missing"));
            // An empty file is enough to count as a device that is present.
            QFile plugged(adapter);
            QVERIFY(plugged.open(QIODevice::WriteOnly));
            plugged.close();
            // The dialog notices by itself after a while, so the check is repeated while the event
            // loop runs.
            QTRY_COMPARE(state(dialog, 2), QStringLiteral("present"));
            QVERIFY(QFile::remove(adapter));
            QTRY_COMPARE(state(dialog, 2), QStringLiteral("missing"));

            dialog.List1->setCurrentItem(dialog.List1->topLevelItem(5));
            dialog.DevicePath->setEditText(typed);
            dialog.SelComAssign->click();
            // COM 6 is followed from Assign on, before any OK.
            QCOMPARE(state(dialog, 6), QStringLiteral("missing"));
            QFile other(typed);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.close();
            QTRY_COMPARE(state(dialog, 6), QStringLiteral("present"));
            // What the user is typing stays as it is.
            dialog.DevicePath->setEditText(QStringLiteral("/dev/ttyS"));
            QVERIFY(QFile::remove(typed));
            // Waiting for the new state makes sure the list has been refreshed before the box is
            // checked; checked earlier, the text would prove nothing.
            QTRY_COMPARE(state(dialog, 6), QStringLiteral("missing"));
            QCOMPARE(dialog.DevicePath->currentText(), QStringLiteral("/dev/ttyS"));
            dialog.SelComCancel->click();
        }));
    }
};

QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
