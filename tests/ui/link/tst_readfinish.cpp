// The end of a read in the window, when the modem's frequencies lie outside the band: the
// grid is filled and clamped, then the success message stands and the focus is on Read. A file
// load, which ends with the fill, leaves the focus in the clamped box.

#include "Controls.h"
#include "FakeUi.h"
#include "LinkFakes.h"

#include "core/files/ConfigFormat.h"
#include "ui/base/Announcer.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/FormConversion.h"
#include "ui/base/StatusLine.h"
#include "ui/files/FileCommands.h"
#include "ui/link/LinkController.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class ReadFinishTest : public QObject {
    Q_OBJECT

    FakeUi ui_;
    MainWindow form_;
    FakePort* port_ = nullptr;

    LinkEngine& engine() { return form_.link().engine(); }
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }

private slots:
    void init() {
        MainWindowOptions options;
        options.makeSerialPort = [this] {
            auto port = std::make_unique<FakePort>();
            // A band-3 modem whose channels hold frequencies far outside the band.
            port->respond = [](const QByteArray& request) {
                return ModemAnswer(3, request.at(2) - '0');
            };
            port_ = port.get();
            return port;
        };
        form_ = CreateMainWindow(ui_, options);
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    void cleanup() { form_.reset(); }

    void clampThenMessageThenFocusToRead_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("Basic") << int(Form1::BasicTab);
        QTest::newRow("Advanced") << int(Form1::AdvancedTab);
    }
    void clampThenMessageThenFocusToRead() {
        QFETCH(int, tab);
        ctl::SSTab1(*form_)->setCurrentIndex(tab);
        QPushButton* read = tab == Form1::BasicTab ? ctl::ReadData(*form_) : ctl::ReadData2(*form_);
        read->setFocus();
        settle();
        QTest::mouseClick(read, Qt::LeftButton);
        QTRY_VERIFY(engine().Timer1()->isActive()); // after the settling pause of the opening
        for (int ticks = 0; ticks < 20 && engine().Timer1()->isActive(); ++ticks) {
            engine().tick();
        }
        QVERIFY(engine().idle());
        settle(); // whatever the fill queued runs now

        QVERIFY(ui_.beeps > 0); // the clamp was heard
        QCOMPARE(form_->grid().RxFreq[0]->text(),
                 QStringLiteral("430.000.00")); // clamped to the lower limit
        QCOMPARE(form_->statusLine().errMsg1(),
                 QStringLiteral("All Channels are succesfully read"));
        QCOMPARE(QApplication::focusWidget(), read);
    }

    // A failed exchange leaves the focus on the button pressed (its press by Space handed it to
    // Load Default while the buttons were disabled), and the failure is announced.
    void aFailureLeavesTheFocusOnTheButtonPressed_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("failure"); // of the port's opening; 0: no answer at all
        QTest::newRow("Read, device unavailable") << int(Form1::BasicTab) << false << 8002;
        QTest::newRow("Read on Advanced, no answer") << int(Form1::AdvancedTab) << false << 0;
        QTest::newRow("Write, device unavailable") << int(Form1::BasicTab) << true << 8002;
        QTest::newRow("Write on Advanced, port in use") << int(Form1::AdvancedTab) << true << 8005;
    }
    void aFailureLeavesTheFocusOnTheButtonPressed() {
        QFETCH(int, tab);
        QFETCH(bool, write);
        QFETCH(int, failure);
        if (failure != 0) {
            port_->failure = FakePort::Failure{FakePort::Op::Open, 0, failure};
        } else {
            port_->respond = nullptr;
        }
        ctl::SSTab1(*form_)->setCurrentIndex(tab);
        const TabButtons buttons = form_->tabButtons(Form1::Tab(tab));
        QPushButton* pressed = write ? buttons.write : buttons.read;
        pressed->setFocus(Qt::TabFocusReason);
        settle();
        QSignalSpy spoken(&form_->statusLine().announcer(), &Announcer::announced);
        QTest::keyClick(pressed, Qt::Key_Space);
        for (int ticks = 0; ticks < 40 && !engine().idle(); ++ticks) {
            settle();
            if (engine().Timer1()->isActive()) {
                engine().tick();
            }
            QTest::qWait(5);
        }
        QVERIFY(engine().idle());
        settle();
        QCOMPARE(StatusLine::KindOf(form_->statusLine().errMsg1()),
                 StatusLine::MessageKind::Failure);
        QCOMPARE(QApplication::focusWidget(), pressed);
        QVERIFY(!spoken.isEmpty());
        QCOMPARE(spoken.last().at(0).toString(), StatusLine::Spoken(form_->statusLine().errMsg1()));
        QCOMPARE(form_->grid().RxFreq[0]->text(), QStringLiteral("430.000.00")); // untouched
    }

    // A file load ends with the fill: the clamped box takes the focus and shows its limit.
    void fileLoadLeavesTheFocusInTheClampedBox() {
        qz4t::ChannelTable table;
        for (int c = 0; c < qz4t::kChannelCount; ++c) {
            for (int f = 1; f <= qz4t::kRecordFields; ++f) {
                table.set(c, f, static_cast<std::uint8_t>(c * 10 + f));
            }
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("far.rmn"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(qz4t::BuildConfigLine(table, 3, 1)) + "\r\n");
        file.close();
        ctl::ReadData(*form_)->setFocus();
        settle();
        form_.fileCommands().OpenFile(path);
        settle();
        auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(box != nullptr);
        QVERIFY(box->objectName() == QLatin1String("RxFreq") ||
                box->objectName() == QLatin1String("TxFreq"));
        QVERIFY(form_->statusLine().errMsg1().startsWith(QStringLiteral("Frequency ")));
    }
};

QTEST_MAIN(ReadFinishTest)
#include "tst_readfinish.moc"
