// The dialogs at a larger desktop font: each keeps its own size as its least and grows so that
// no text is cut.

#include "FakeUi.h"
#include "core/remote/RemoteEntries.h"
#include "ui/base/Twips.h"
#include "ui/editor/Form4.h"
#include "ui/link/Form2.h"
#include "ui/remote/Form5.h"
#include "ui/shell/Form1.h"
#include "ui/shell/Form3.h"
#include "ui/shell/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <memory>

using Maker = std::function<QWidget*(MainWindow&)>;

// Opens each dialog at several application fonts and compares the size its children ask for with
// the size they got. Findings are gathered in a list, so one run names every cut text of a dialog
// and not just the first.
class DialogFontsTest : public QObject {
    Q_OBJECT

private:
    FakeUi ui;
    QFont original;

private slots:
    // Taken once before any row changes the application font; cleanup() puts it back after each
    // row, so a 16 point row cannot affect the next one.
    void initTestCase() { original = QApplication::font(); }
    void cleanup() { QApplication::setFont(original); }

    void textsAreWholeAtEveryFont_data() {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<QSize>("least"); // the dialog's own size
        QTest::addColumn<int>("points");
        const QList<std::tuple<const char*, Maker, QSize>> dialogs{
            {"remote address",
             [](MainWindow& w) -> QWidget* {
                 // Static because the dialog is used after this lambda has returned.
                 static qz4t::RemoteState state;
                 return new Form5(state, w->statusLine(), w.get());
             },
             QSize(Twips(3135), Twips(3090))},
            {"password", [](MainWindow& w) -> QWidget* { return new Form4(w.get()); },
             QSize(Twips(1455), Twips(630))},
            {"port selector", [](MainWindow& w) -> QWidget* { return new Form2(1, w.get()); },
             QSize(560, 420)},
            {"About", [](MainWindow& w) -> QWidget* { return new Form3(w.get()); },
             QSize(4815 / kTwipsPerPixel, 2010 / kTwipsPerPixel)},
        };
        // Four dialogs at three sizes give twelve rows, named like "About, 12 pt".
        for (const auto& [name, make, least] : dialogs) {
            for (const int points : {9, 12, 16}) {
                QTest::addRow("%s, %d pt", name, points) << make << least << points;
            }
        }
    }
    void textsAreWholeAtEveryFont() {
        QFETCH(Maker, make);
        QFETCH(QSize, least);
        QFETCH(int, points);
        QFont font = original;
        font.setPointSize(points);
        // Set before the window and dialog are made, so that their constructors already measure
        // with the larger font.
        QApplication::setFont(font);
        MainWindow window = CreateMainWindow(ui);
        // Declared after the window so that it is destroyed first. A child deleted before its
        // parent leaves the parent's list of children; the other way round it could be deleted
        // twice.
        std::unique_ptr<QWidget> dialog(make(window));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The least size is a lower bound in both directions; growing beyond it is allowed.
        QVERIFY(dialog->width() >= least.width() && dialog->height() >= least.height());
        QStringList cut;
        for (QWidget* child : dialog->findChildren<QWidget*>()) {
            // (A combo box's own text box is the combo box's to size.)
            if (!child->isVisible() || qobject_cast<QComboBox*>(child->parentWidget())) {
                continue;
            }
            const bool text = qobject_cast<QLabel*>(child) != nullptr ||
                              qobject_cast<QAbstractButton*>(child) != nullptr;
            // Line edits are held to their height alone, as long text scrolls inside them. For
            // anything else that is neither label nor button, QSize() is -1 by -1, which no real
            // size falls below, so such a child is never listed as cut.
            const QSize need = qobject_cast<QLineEdit*>(child) != nullptr
                                   ? QSize(0, child->minimumSizeHint().height())
                                   : (text ? child->sizeHint() : QSize());
            if (need.width() > child->width() || need.height() > child->height()) {
                cut << child->objectName() + QStringLiteral(" needs %1x%2, has %3x%4")
                                                 .arg(need.width())
                                                 .arg(need.height())
                                                 .arg(child->width())
                                                 .arg(child->height());
            }
            // Nothing stands outside the dialog.
            if (child->parentWidget() == dialog.get() &&
                !dialog->rect().contains(child->geometry())) {
                // A child's geometry is in its parent's coordinates, so it can be compared with
                // the dialog's rectangle only for direct children.
                cut << child->objectName() + QStringLiteral(" outside");
            }
        }
        // The title stands whole in the title bar, beside its close button.
        if (dialog->width() < dialog->fontMetrics().horizontalAdvance(dialog->windowTitle()) + 72) {
            // The 72 pixels are added to the width of the title: a dialog 300 wide passes with a
            // title of 228 and is listed with one of 229.
            cut << QStringLiteral("the title");
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(DialogFontsTest)
#include "tst_dialogfonts.moc"
