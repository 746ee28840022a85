#pragma once
// A main window built as the application builds it, shown and active so that the focus and
// the keyboard work, with helpers to type into the grid as a user does.

#include "Controls.h"
#include "FakeUi.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/StatusLine.h"
#include "ui/editor/ChannelEditor.h"
#include "ui/editor/ServiceMode.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

#include <memory>

class EditorFixture {
public:
    FakeUi ui;
    MainWindow form;
    ChannelEditor* editor = nullptr;

    bool open() {
        ServicePassword::store(QString()); // the default password
        ui.reset();
        form = CreateMainWindow(ui);
        form->grid().buildAdvancedPage(); // the editor's tests work on both pages
        editor = &form.editor();
        form->show();
        return activate() && editor != nullptr;
    }

    void close() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
        form.reset();
        editor = nullptr;
    }

    bool activate() {
        form->activateWindow();
        return QTest::qWaitForWindowActive(form.get());
    }

    ChannelGrid& grid() { return form->grid(); }
    StatusLine& status() { return form->statusLine(); }

    // The queued focus returns and keystrokes run.
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    // The tab showing a control, then the focus to it as the Tab key gives it.
    void enter(QWidget* control) {
        for (int tab = 0; tab < ctl::SSTab1(*form)->count(); ++tab) {
            if (ctl::SSTab1(*form)->widget(tab)->isAncestorOf(control)) {
                ctl::SSTab1(*form)->setCurrentIndex(tab);
            }
        }
        settle();
        control->setFocus(Qt::TabFocusReason);
        settle();
    }

    // Replaces a box's text by typing (an empty text: the selection deleted).
    void type(QLineEdit* box, const QString& text) {
        enter(box);
        box->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(box, text);
        }
    }

    // A key pressed and released on whatever has the focus, and its consequences.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focused(), key, modifiers);
        settle();
    }

    // The next control the Tab key reaches from `widget`.
    static QWidget* nextStop(QWidget* widget) {
        QWidget* next = widget->nextInFocusChain();
        while (next != widget &&
               !((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisible())) {
            next = next->nextInFocusChain();
        }
        return next;
    }
    static QWidget* previousStop(QWidget* widget) {
        QWidget* previous = widget->previousInFocusChain();
        while (previous != widget && !((previous->focusPolicy() & Qt::TabFocus) &&
                                       previous->isEnabled() && previous->isVisible())) {
            previous = previous->previousInFocusChain();
        }
        return previous;
    }

    // The message line of the tab a box stands on.
    QString messageOf(QWidget* control) {
        return grid().advancedPage()->isAncestorOf(control) ? status().errMsg2()
                                                            : status().errMsg1();
    }

    // The text box `column`[channel] of the grid.
    QLineEdit* box(const QString& column, int channel) {
        return (*grid().textColumn(column))[static_cast<std::size_t>(channel)];
    }
};
