// The window on a light and on a dark desktop theme: every text it shows reads at the WCAG
// contrast of normal text against what lies under it, the colours the window names itself are
// kept in the light theme, and they follow a theme changed while the utility runs.

#include "Controls.h"
#include "DarkPalette.h"
#include "FakeUi.h"
#include "LinkTestControls.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/FocusRing.h"
#include "ui/base/StatusLine.h"
#include "ui/base/Theme.h"
#include "ui/linktest/LinkTestStrip.h"
#include "ui/linktest/LinkTestWizard.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

QPalette LightPalette() {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// The colour a widget's text is drawn in, and what lies under it.
QColor TextColour(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w)) {
        return w->palette().color(QPalette::Active, QPalette::Text);
    }
    if (qobject_cast<const QPushButton*>(w)) {
        return w->palette().color(QPalette::Active, QPalette::ButtonText);
    }
    return w->palette().color(QPalette::Active, w->foregroundRole());
}

// The colour drawn most often inside the rectangle of `w` on a picture of its window: what
// actually lies under a label's text, whatever the style paints there (a tab page is not
// always the window's colour).
QColor DrawnUnder(const QWidget* w, const QImage& shot) {
    const QRect place(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    QHash<QRgb, int> counts;
    for (int y = place.top(); y <= place.bottom(); ++y) {
        for (int x = place.left(); x <= place.right(); ++x) {
            if (shot.rect().contains(x, y)) {
                ++counts[shot.pixel(x, y)];
            }
        }
    }
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    }
    return QColor(most);
}

QColor Background(const QWidget* w, const QImage& shot) {
    if (qobject_cast<const QLabel*>(w)) {
        return DrawnUnder(w, shot);
    }
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w)) {
        return w->palette().color(QPalette::Active, QPalette::Base);
    }
    if (qobject_cast<const QPushButton*>(w)) {
        return w->palette().color(QPalette::Active, QPalette::Button);
    }
    for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (p->autoFillBackground() || p->isWindow()) {
            return p->palette().color(QPalette::Active, p->backgroundRole());
        }
    }
    return w->palette().color(QPalette::Active, QPalette::Window);
}

QString TextOf(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        return label->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        return edit->text();
    }
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(w)) {
        return box->toPlainText();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        return button->text();
    }
    return QString();
}

} // namespace

class ThemeTest : public QObject {
    Q_OBJECT

private:
    FakeUi ui;
    MainWindow form;
    LinkTestWizard* wizard = nullptr;
    LinkTestControls controls;
    const LinkTestControls& c() {
        if (controls.LTSaveCfg == nullptr) {
            controls = LinkTestControls(ctl::LTSSTab2(*form));
        }
        return controls;
    }

    void open(const QPalette& palette) {
        QApplication::setPalette(palette);
        form = CreateMainWindow(ui);
        controls = LinkTestControls();
        wizard = &form.linkTest();
        QVERIFY(wizard != nullptr);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The link test's pages are built as their tab is first shown: once, as by a user.
        ctl::SSTab1(*form)->setCurrentIndex(Form1::LinkTestTab);
        ctl::SSTab1(*form)->setCurrentIndex(Form1::BasicTab);
        QVERIFY(wizard->pagesBuilt());
    }

    // Every text shown on the visible page, with its contrast; failures listed.
    void checkVisibleTexts(QStringList& poor, int& checked) {
        QCoreApplication::processEvents();
        const QImage shot = form->grab().toImage();
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled() || TextOf(w).trimmed().isEmpty()) {
                continue;
            }
            QVERIFY2(w->styleSheet().isEmpty(), qPrintable(w->objectName()));
            ++checked;
            const QColor background = Background(w, shot);
            const double ratio = Theme::ContrastRatio(TextColour(w), background);
            if (ratio < Theme::kTextContrast) {
                poor << QStringLiteral("%1 '%2': %3 on %4, %5:1")
                            .arg(w->objectName(), TextOf(w).left(30), TextColour(w).name(),
                                 background.name())
                            .arg(ratio, 0, 'f', 2);
            }
        }
    }

    // Every tab and every page of the link test, with a failure and a result on the status
    // line, the figures filled in and the target box empty (pink) and filled.
    // The link test is seen in each of its states: as it starts, with the second instruction
    // of "Step 1" shown (the test configuration written), and with the note after the restore.
    QStringList poorTexts() {
        QStringList poor;
        int checked = 0;
        wizard->showProgress(3);
        poorTextsOfEveryPage(poor, checked);
        wizard->configured();
        poorTextsOfEveryPage(poor, checked);
        wizard->restored();
        poorTextsOfEveryPage(poor, checked);
        if (checked < 100) {
            poor << QStringLiteral("only %1 texts checked").arg(checked);
        }
        return poor;
    }

    void poorTextsOfEveryPage(QStringList& poor, int& checked) {
        for (int tab = 0; tab < ctl::SSTab1(*form)->count(); ++tab) {
            ctl::SSTab1(*form)->setCurrentIndex(tab);
            const int pages = tab == Form1::LinkTestTab ? ctl::LTSSTab2(*form)->count() : 1;
            for (int page = 0; page < pages; ++page) {
                if (tab == Form1::LinkTestTab) {
                    ctl::LTSSTab2(*form)->setCurrentIndex(page);
                }
                for (const char* message : {"Device unavailable, change serial port",
                                            "All Channels are succesfully read"}) {
                    form->statusLine().setErrMsg1(QString::fromLatin1(message));
                    checkVisibleTexts(poor, checked);
                }
                form->statusLine().tick();
                for (int i = 0; i <= StatusLine::kCountdownStart; ++i) {
                    form->statusLine().tick();
                }
                form->statusLine().setInfo(tab, QStringLiteral("Set System Code"));
                c().LTTargetInput->setText(QString());
                checkVisibleTexts(poor, checked);
                c().LTTargetInput->setText(QStringLiteral("12"));
                checkVisibleTexts(poor, checked);
            }
        }
    }

private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }
    void cleanup() {
        form.reset();
        QApplication::setPalette(LightPalette());
    }

    // The luminance is the sRGB formula's for every channel value (its linear values are a
    // table), weighted per channel.
    void luminanceIsTheSrgbFormulas() {
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            QVERIFY2(std::abs(Theme::RelativeLuminance(QColor(v, v, v)) - linear) < 1e-12,
                     qPrintable(QString::number(v)));
            QVERIFY(std::abs(Theme::RelativeLuminance(QColor(0, v, 0)) - 0.7152 * linear) < 1e-12);
        }
        QCOMPARE(Theme::RelativeLuminance(QColor(255, 0, 0)), 0.2126);
    }

    void everyTextReadsOnADarkTheme() {
        open(DarkPalette());
        const QStringList poor = poorTexts();
        QVERIFY2(poor.isEmpty(), qPrintable(poor.join(QLatin1Char('\n'))));
        // The parts one must see: the progress bar against its frame, the focus ring.
        const QPalette dark = DarkPalette();
        QVERIFY(Theme::ContrastRatio(ctl::Shape1(*form)->palette().color(QPalette::Window),
                                     dark.color(QPalette::Window)) >= Theme::kGraphicContrast);
        QVERIFY(Theme::ContrastRatio(FocusRing::colour(dark), dark.color(QPalette::Window)) >=
                Theme::kGraphicContrast);
        // The target box stays told apart while it is empty.
        c().LTTargetInput->setText(QString());
        QVERIFY(c().LTTargetInput->palette().color(QPalette::Base) != dark.color(QPalette::Base));
    }

    void everyTextReadsOnALightTheme() {
        open(LightPalette());
        const QStringList poor = poorTexts();
        QVERIFY2(poor.isEmpty(), qPrintable(poor.join(QLatin1Char('\n'))));
    }

    // The light theme keeps the window's own colours.
    void theLightThemeKeepsTheNamedColours() {
        open(LightPalette());
        QCOMPARE(form->statusLine().ErrMsg1()->palette().color(QPalette::WindowText),
                 QColor(0x00, 0x64, 0x00));
        QCOMPARE(ctl::Shape1(*form)->palette().color(QPalette::Window), QColor(0x00, 0x00, 0x80));
        for (QLabel* label : {c().Label4, c().Label22, c().Label15, c().Label5}) {
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(128, 0, 0));
        }
        QCOMPARE(c().Label5->palette().color(QPalette::Window), QColor(224, 224, 224));
        QCOMPARE(c().LTTXCounter->palette().color(QPalette::Window), QColor(Qt::white));
        c().LTTargetInput->setText(QString());
        QCOMPARE(c().LTTargetInput->palette().color(QPalette::Base), QColor(255, 198, 198));
    }

    // A theme changed while the window is open: the colours follow it.
    void theColoursFollowAThemeChange() {
        open(LightPalette());
        c().LTTargetInput->setText(QString());
        QApplication::setPalette(DarkPalette());
        QCoreApplication::processEvents();
        const QStringList poor = poorTexts();
        QVERIFY2(poor.isEmpty(), qPrintable(poor.join(QLatin1Char('\n'))));
        QApplication::setPalette(LightPalette());
        QCoreApplication::processEvents();
        QCOMPARE(form->statusLine().ErrMsg1()->palette().color(QPalette::WindowText),
                 QColor(0x00, 0x64, 0x00));
    }

    // A failure is told from a result by more than its colour: an icon, and the word "Error"
    // before it for a screen reader (whose role for the label stays that of a label).
    void failuresAreMarkedApartFromResults() {
        open(LightPalette());
        StatusLine& status = form->statusLine();
        status.setErrMsg1(QStringLiteral("Device unavailable, change serial port"));
        QLabel* icon = StatusLine::iconOf(status.ErrMsg1());
        QVERIFY(icon != nullptr && icon->isVisible());
        QCOMPARE(StatusLine::kindShown(status.ErrMsg1()), StatusLine::MessageKind::Failure);
        const QImage failure = icon->pixmap().toImage();
        QVERIFY(!failure.isNull());
        QAccessibleInterface* label = QAccessible::queryAccessibleInterface(status.ErrMsg1());
        QCOMPARE(label->role(), QAccessible::StaticText);
        QCOMPARE(label->text(QAccessible::Name),
                 QStringLiteral("Error, Device unavailable, change serial port"));
        // The icon sits beside the text, not over it.
        const int textLeft =
            (status.ErrMsg1()->width() -
             status.ErrMsg1()->fontMetrics().horizontalAdvance(status.ErrMsg1()->text())) /
            2;
        QVERIFY(icon->geometry().right() < textLeft);

        status.setErrMsg1(QStringLiteral("All Channels are succesfully read"));
        QCOMPARE(StatusLine::kindShown(status.ErrMsg1()), StatusLine::MessageKind::Success);
        QVERIFY(icon->isVisible());
        QVERIFY(icon->pixmap().toImage() != failure);
        QCOMPARE(label->role(), QAccessible::StaticText);
        QCOMPARE(label->text(QAccessible::Name),
                 QStringLiteral("Message, All Channels are succesfully read"));

        status.setErrMsg1(QStringLiteral("Wait - Reading in progress"));
        QCOMPARE(StatusLine::kindShown(status.ErrMsg1()), StatusLine::MessageKind::Progress);
        QVERIFY(icon->isHidden());

        // On "Link Test" the copy on ErrMsg3 is marked the same way.
        ctl::SSTab1(*form)->setCurrentIndex(Form1::LinkTestTab);
        status.setErrMsg1(QStringLiteral("No answer from MODEM unit"));
        QCOMPARE(StatusLine::kindShown(status.ErrMsg3()), StatusLine::MessageKind::Failure);
        QVERIFY(StatusLine::iconOf(status.ErrMsg3())->isVisible());
    }

    void kindsOfTheMessages_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        const int failure = int(StatusLine::MessageKind::Failure);
        const int success = int(StatusLine::MessageKind::Success);
        const int progress = int(StatusLine::MessageKind::Progress);
        QTest::newRow("read") << "All Channels are succesfully read" << success;
        QTest::newRow("written") << "All channels are successfully written" << success;
        QTest::newRow("remote written") << "All Channels are succesfully Write" << success;
        QTest::newRow("reading") << "Wait - Reading in progress" << progress;
        QTest::newRow("writing") << "Wait - Writing in progress" << progress;
        QTest::newRow("cancelled") << "Remote read cancelled" << progress;
        QTest::newRow("port") << "Device unavailable, change serial port" << failure;
        QTest::newRow("run-time") << "Run-time error, code:  8005" << failure;
        QTest::newRow("value") << "Maximum allowed value: 255" << failure;
        QTest::newRow("band") << "Bands do not match, please reinsert values and press WRITE again"
                              << failure;
        QTest::newRow("empty") << "" << int(StatusLine::MessageKind::None);
    }
    void kindsOfTheMessages() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QCOMPARE(int(StatusLine::KindOf(text)), kind);
    }

    // The ring follows the focus, around the focused control, and keeps out of the mouse's way.
    void theFocusRingSurroundsTheFocusedControl() {
        open(DarkPalette());
        FocusRing::install();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QLineEdit* box = form->grid().SysCode[2];
        box->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(FocusRing::current() != nullptr);
        FocusRing* ring = FocusRing::current();
        QCOMPARE(ring->target(), box);
        QCOMPARE(ring->parentWidget(), box->window());
        QVERIFY(ring->geometry().contains(QRect(box->mapTo(box->window(), QPoint()), box->size())));
        QVERIFY(ring->testAttribute(Qt::WA_TransparentForMouseEvents));
        ctl::ReadData(*form)->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(FocusRing::current()->target(), ctl::ReadData(*form));
        // The ring is drawn: its pixels carry its colour.
        const QImage shot = FocusRing::current()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(shot.width() / 2, 0)).rgb() & 0xffffff,
                 FocusRing::colour(QApplication::palette()).rgb() & 0xffffff);
    }
};

QTEST_MAIN(ThemeTest)
#include "tst_theme.moc"
