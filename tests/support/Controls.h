/*
 * Finds a window's child object by type and objectName through Qt's object tree, so a test needs
 * just the window itself. The template does the search and checks that the match is unique; the
 * ctl functions fix one name and one type each and pass the window on to it. Nothing is cached: a
 * call searches again and so sees the controls as they are then. The pointer returned is still
 * owned by the object tree and may be null, so a test has to check it before use.
 */
#pragma once
// Reaching a window's controls in tests by their objectName, the names the utility gives them
// ("ReadData", "documentState", "compareModem"), without the window's own members. A name must
// stand for exactly one control of the type asked for: several (the eight boxes of a column)
// or none give nullptr and a warning naming it.

#include "ui/base/ClickableLabel.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QWidget>
#include <QtGlobal>

// findChildren walks down the whole tree below the window, hidden widgets included, but does not
// consider the window itself. It matches the complete name, case included, and accepts classes
// derived from T. The window is const, yet the control comes back mutable, so that a test can
// click or change it.
template <class T> T* Control(const QObject* window, const QString& name) {
    const QList<T*> found = window->findChildren<T*>(name);
    // A child dialog belongs to the same tree: if it held a QPushButton with the name of one in
    // the window, the size would be 2 and neither would be returned, rather than whichever came
    // first.
    if (found.size() != 1) {
        // The cast matches the %d, since the list's size type can be wider than int, depending on
        // the Qt version.
        qWarning("Control \"%s\": %d found", qPrintable(name), static_cast<int>(found.size()));
        return nullptr;
    }
    // The size is 1 here, which constFirst needs: it must not be called on an empty list.
    return found.constFirst();
}

// The main window's own controls by the names the utility gives them: ctl::ReadData(window),
// ctl::save(window) ...
namespace ctl {
// The name is a string, so renaming the control in the window still compiles here and shows up
// only when the test runs, as a warning and a null pointer.
inline QTabWidget* SSTab1(const QWidget& window) {
    return Control<QTabWidget>(&window, QStringLiteral("SSTab1"));
}
inline QTabWidget* LTSSTab2(const QWidget& window) {
    return Control<QTabWidget>(&window, QStringLiteral("LTSSTab2"));
}
inline QPushButton* ReadData(const QWidget& window) {
    return Control<QPushButton>(&window, QStringLiteral("ReadData"));
}
inline QPushButton* WriteData(const QWidget& window) {
    return Control<QPushButton>(&window, QStringLiteral("WriteData"));
}
inline QPushButton* LoadDef(const QWidget& window) {
    return Control<QPushButton>(&window, QStringLiteral("LoadDef"));
}
inline QPushButton* Uscita(const QWidget& window) {
    return Control<QPushButton>(&window, QStringLiteral("Uscita"));
}
// Does not collide with ReadData, because names are compared whole and not by prefix.
inline QPushButton* ReadData2(const QWidget& window) {
    return Control<QPushButton>(&window, QStringLiteral("ReadData2"));
}
inline QPushButton* WriteData2(const QWidget& window) {
    return Control<QPushButton>(&window, QStringLiteral("WriteData2"));
}
inline QPushButton* LoadDef2(const QWidget& window) {
    return Control<QPushButton>(&window, QStringLiteral("LoadDef2"));
}
inline QPushButton* Uscita2(const QWidget& window) {
    return Control<QPushButton>(&window, QStringLiteral("Uscita2"));
}
// QLabel derives from QFrame, so a label with this name would match and count too.
inline QFrame* Frame1(const QWidget& window) {
    return Control<QFrame>(&window, QStringLiteral("Frame1"));
}
inline QFrame* Shape1(const QWidget& window) {
    return Control<QFrame>(&window, QStringLiteral("Shape1"));
}
inline QFrame* Frame2(const QWidget& window) {
    return Control<QFrame>(&window, QStringLiteral("Frame2"));
}
inline QFrame* Shape2(const QWidget& window) {
    return Control<QFrame>(&window, QStringLiteral("Shape2"));
}
inline ClickableLabel* Image1(const QWidget& window) {
    return Control<ClickableLabel>(&window, QStringLiteral("Image1"));
}
inline ClickableLabel* Image2(const QWidget& window) {
    return Control<ClickableLabel>(&window, QStringLiteral("Image2"));
}
inline ClickableLabel* Image3(const QWidget& window) {
    return Control<ClickableLabel>(&window, QStringLiteral("Image3"));
}
// With QWidget as the type, a widget of whatever class matches, so the name has to be unique among
// all widgets below the window.
inline QWidget* LTStep1(const QWidget& window) {
    return Control<QWidget>(&window, QStringLiteral("LTStep1"));
}
inline QWidget* LTStep2(const QWidget& window) {
    return Control<QWidget>(&window, QStringLiteral("LTStep2"));
}
inline QWidget* LTStep3(const QWidget& window) {
    return Control<QWidget>(&window, QStringLiteral("LTStep3"));
}
inline QMenu* file(const QWidget& window) {
    return Control<QMenu>(&window, QStringLiteral("file"));
}
inline QMenu* recentFiles(const QWidget& window) {
    return Control<QMenu>(&window, QStringLiteral("recentFiles"));
}
inline QMenu* options(const QWidget& window) {
    return Control<QMenu>(&window, QStringLiteral("options"));
}
inline QMenu* bandselector(const QWidget& window) {
    return Control<QMenu>(&window, QStringLiteral("bandselector"));
}
inline QMenu* help(const QWidget& window) {
    return Control<QMenu>(&window, QStringLiteral("help"));
}
inline QMenu* edit(const QWidget& window) {
    return Control<QMenu>(&window, QStringLiteral("edit"));
}
// An action is found by its QObject parent, not by the menu that displays it: its parent must be
// the window or something below it.
inline QAction* open(const QWidget& window) {
    return Control<QAction>(&window, QStringLiteral("open"));
}
inline QAction* save(const QWidget& window) {
    return Control<QAction>(&window, QStringLiteral("save"));
}
inline QAction* saveas(const QWidget& window) {
    return Control<QAction>(&window, QStringLiteral("saveas"));
}
inline QAction* separator1(const QWidget& window) {
    return Control<QAction>(&window, QStringLiteral("separator1"));
}
// Only looks the action up; nothing is triggered until the caller does so. Written as ctl::exit,
// it stays distinct from the C library's exit.
inline QAction* exit(const QWidget& window) {
    return Control<QAction>(&window, QStringLiteral("exit"));
}
inline QAction* locale(const QWidget& window) {
    return Control<QAction>(&window, QStringLiteral("locale"));
}
inline QAction* remoto(const QWidget& window) {
    return Control<QAction>(&window, QStringLiteral("remoto"));
}
inline QAction* configport(const QWidget& window) {
    return Control<QAction>(&window, QStringLiteral("configport"));
}
inline QAction* italiano(const QWidget& window) {
    return Control<QAction>(&window, QStringLiteral("italiano"));
}
inline QAction* about(const QWidget& window) {
    return Control<QAction>(&window, QStringLiteral("about"));
}
inline QAction* copy(const QWidget& window) {
    return Control<QAction>(&window, QStringLiteral("copy"));
}
inline QAction* paste(const QWidget& window) {
    return Control<QAction>(&window, QStringLiteral("paste"));
}
inline QAction* paste_to_all(const QWidget& window) {
    return Control<QAction>(&window, QStringLiteral("paste_to_all"));
}
} // namespace ctl
