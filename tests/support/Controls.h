#pragma once
// Reaching a window's controls in tests by their objectName, the names the utility gives them
// ("ReadData", "documentState", "compareModem"), without the window's own members. A name must
// stand for exactly one control of the type asked for: several (the eight boxes of a column)
// or none give nullptr and a warning naming it.

#include <QObject>
#include <QString>
#include <QtGlobal>

template <class T> T* Control(const QObject* window, const QString& name) {
    const QList<T*> found = window->findChildren<T*>(name);
    if (found.size() != 1) {
        qWarning("Control \"%s\": %d found", qPrintable(name), static_cast<int>(found.size()));
        return nullptr;
    }
    return found.constFirst();
}
