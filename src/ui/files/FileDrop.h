#pragma once
// A file dropped on the main window (anywhere on it, its text boxes included) opens as File >
// Open opens the file chosen in its dialog. Only while the link is idle: during an exchange a
// file is refused already while it is dragged over the window. Other drags (text dragged into
// a box) are left to the controls.

#include "ui/base/WindowParts.h"

#include <QObject>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

class FileDrop : public QObject {
    Q_OBJECT
public:
    FileDrop(QWidget* window, IdleTest idle, std::function<void(const QString&)> open,
             QObject* parent = nullptr);
    ~FileDrop() override;

    // The first local file among the drag's addresses; empty: none.
    static QString DroppedFile(const QMimeData* mime);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    IdleTest idle_;
    std::function<void(const QString&)> open_;
};
