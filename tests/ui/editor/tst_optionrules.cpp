// The rules between a channel's options, as the user ticks and unticks them: what each
// change clears, disables, enables and fixes, nested rules included, never on another
// channel; and the parity label's cycle. Built from the grid, its rows and its rules alone.

#include "FakeUi.h"
#include "core/model/ChannelTable.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/FormConversion.h"
#include "ui/base/StatusLine.h"
#include "ui/editor/OptionRules.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace qz4t;

namespace {

// The grid on a window of its own, with the status line its conversion reports on.
struct RuleParts {
    FakeUi& ui;
    ModelState model;
    QWidget window;
    QTabWidget* tabs = new QTabWidget(&window);
    std::array<ClickableLabel*, 3> errMsg{new ClickableLabel(&window), new ClickableLabel(&window),
                                          new ClickableLabel(&window)};
    std::array<QLabel*, 3> info{new QLabel(&window), new QLabel(&window), new QLabel(&window)};
    StatusLine status{tabs, errMsg, info};
    ChannelGrid grid;
    FormConversion conversion{model, grid, status, ui};
    OptionRules rules{grid, conversion};

    explicit RuleParts(FakeUi& fake) : ui(fake) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid.basicPage());
        layout->addWidget(grid.advancedPage());
        grid.buildAdvancedPage();
        conversion.LoadDefaults(); // the start-up fill: band 3
    }
};

} // namespace

class OptionRulesTest : public QObject {
    Q_OBJECT

private:
    FakeUi ui;
    std::unique_ptr<RuleParts> parts;
    ChannelGrid& g() { return parts->grid; }

    // One letter per box, upper case when ticked, '.' when disabled-and-unticked, '*' when
    // disabled-and-ticked: Broad Ack Echo Nak2Dte Add2Dte RxAddForTx AddFromDte Cts485.
    QString options(int c) {
        // The order here fixes each letter's position, which is all that identifies a disabled
        // box. "B.....fc" reads as Broad ticked, AddFromDte and Cts485 free, and the five between
        // them disabled and unticked.
        const std::array<std::pair<QCheckBox*, char>, 8> boxes{{{g().Broad[c], 'b'},
                                                                {g().Ack[c], 'a'},
                                                                {g().Echo[c], 'e'},
                                                                {g().Nak2Dte[c], 'n'},
                                                                {g().Add2Dte[c], 'd'},
                                                                {g().RxAddForTx[c], 'r'},
                                                                {g().AddFromDte[c], 'f'},
                                                                {g().Cts485[c], 'c'}}};
        QString out;
        for (const auto& [box, letter] : boxes) {
            if (!box->isEnabled()) {
                out += box->isChecked() ? QChar('*') : QChar('.');
            } else {
                out += box->isChecked() ? QChar(letter).toUpper() : QChar(letter);
            }
        }
        return out;
    }

    QString addresses(int c) {
        // A trailing "~" marks a disabled box, so "1/2~/0~ r0~" leaves only SysCode editable.
        auto one = [](QLineEdit* box) {
            return box->text() + (box->isEnabled() ? QString() : QStringLiteral("~"));
        };
        return one(g().SysCode[c]) + "/" + one(g().TarAdr[c]) + "/" + one(g().DigAdr[c]) + " r" +
               one(g().Repeat[c]);
    }

private slots:
    void init() {
        ui.reset();
        parts = std::make_unique<RuleParts>(ui);
        // Channel 2 has addresses of its own.
        parts->model.table.set(2, SysCodeField, 11);
        parts->model.table.set(2, TarAdrField, 22);
        parts->model.table.set(2, DigAdrField, 33);
        parts->conversion.TableToForm({2});
    }
    void cleanup() { parts.reset(); }

    // Each row: clicks applied in order to channel 2 (box name, ticked or not), then the
    // expected option letters and address texts. The factory default is Broad only.
    void cascades_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("expectedOptions");
        QTest::addColumn<QString>("expectedAddresses");
        QTest::newRow("factory default") << QStringList{} << "B.....fc"
                                         << "11/22/33 r0~";
        QTest::newRow("untick Broad") << QStringList{"-Broad"} << "bae.drfc"
                                      << "11/22/33 r0~";
        QTest::newRow("tick Ack") << QStringList{"-Broad", "+Ack"} << ".A.ndrfc"
                                  << "11/22/33 r0";
        QTest::newRow("untick Ack") << QStringList{"-Broad", "+Ack", "-Ack"} << "bae.drfc"
                                    << "11/22/33 r0~";
        QTest::newRow("tick Echo") << QStringList{"-Broad", "+Echo"} << "..E.drfc"
                                   << "11/22/33 r0~";
        QTest::newRow("untick Echo") << QStringList{"-Broad", "+Echo", "-Echo"} << "bae.drfc"
                                     << "11/22/33 r0~";
        QTest::newRow("tick AddFromDte") << QStringList{"-Broad", "+AddFromDte"} << "bae.d.Fc"
                                         << "1~/2~/0~ r0~";
        // The table takes the fixed addresses with the tick; unticking puts back its own.
        QTest::newRow("untick AddFromDte shows the table")
            << QStringList{"-Broad", "+AddFromDte", "-AddFromDte"} << "bae.drfc"
            << "11/22/33 r0~";
        QTest::newRow("tick RxAddForTx") << QStringList{"-Broad", "+RxAddForTx"} << "bae.dR.c"
                                         << "11/2~/0~ r0~";
        QTest::newRow("Broad over RxAddForTx")
            << QStringList{"-Broad", "+RxAddForTx", "+Broad"} << "B.....fc"
            << "11/22/33 r0~";
        QTest::newRow("options without rules")
            << QStringList{"-Broad", "+Add2Dte", "+Cts485"} << "bae.DrfC"
            << "11/22/33 r0~";
    }

    void cascades() {
        QFETCH(QStringList, clicks);
        const int c = 2;
        const QString neighboursBefore = options(1) + options(3) + addresses(1) + addresses(3);
        // setChecked emits toggled but not clicked, so the rules have to follow the change of
        // state. The mouse path has its own test below.
        for (const QString& click : clicks) {
            const CheckColumn* column = g().checkColumn(click.mid(1));
            // A misspelt box name in a row stops here with the click's text instead of
            // dereferencing null.
            QVERIFY2(column, qPrintable(click));
            (*column)[c]->setChecked(click.startsWith('+'));
        }
        QFETCH(QString, expectedOptions);
        QFETCH(QString, expectedAddresses);
        QCOMPARE(options(c), expectedOptions);
        QCOMPARE(addresses(c), expectedAddresses);
        QCOMPARE(options(1) + options(3) + addresses(1) + addresses(3), neighboursBefore);
    }

    // A system code typed and committed is the channel's own: fixed by AddFromDte, it comes
    // back when the box is unticked.
    void aCommittedEditComesBackAfterTheFix() {
        g().Broad[2]->setChecked(false);
        g().SysCode[2]->setText(QStringLiteral("5"));
        g().AddFromDte[2]->setChecked(true);
        QCOMPARE(addresses(2), QStringLiteral("1~/2~/0~ r0~"));
        QCOMPARE(int(parts->model.table.at(2, SysCodeField)), 1);
        g().AddFromDte[2]->setChecked(false);
        QCOMPARE(addresses(2), QStringLiteral("5/22/33 r0~"));
        QCOMPARE(int(parts->model.table.at(2, SysCodeField)), 5);
    }

    void ackKeepsTheRepetitionItHad() {
        // Broad starts ticked and keeps Ack disabled, so it goes first. The 4 must then survive
        // Repeat being enabled.
        g().Broad[0]->setChecked(false);
        g().Repeat[0]->setText(QStringLiteral("4"));
        g().Ack[0]->setChecked(true);
        QCOMPARE(g().Repeat[0]->text(), QStringLiteral("4"));
        QVERIFY(g().Repeat[0]->isEnabled());
        QVERIFY(g().Nak2Dte[0]->isEnabled());
    }

    void parityCyclesThroughItsThreeCaptions() {
        ClickableLabel* label = g().ParityLabel[5];
        QCOMPARE(label->text(), QStringLiteral("N"));
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(label, Qt::LeftButton);
            seen << label->text();
        }
        QCOMPARE(seen, (QStringList{"E", "O", "N"}));
        label->setText(QStringLiteral("X"));
        parts->conversion.FormToTable(); // the caption taken into its row as it stands
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("X"));
        QCOMPARE(g().ParityLabel[4]->text(), QStringLiteral("N"));
    }

    void aRealClickRunsTheRule() {
        parts->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parts->window));
        QTest::mouseClick(g().Broad[6], Qt::LeftButton, {}, g().Broad[6]->rect().center());
        QVERIFY(!g().Broad[6]->isChecked());
        QVERIFY(g().Ack[6]->isEnabled());
        QVERIFY(!g().Nak2Dte[6]->isEnabled());
    }
};

QTEST_MAIN(OptionRulesTest)
#include "tst_optionrules.moc"
