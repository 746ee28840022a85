#include "ui/files/FileDrop.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

FileDrop::FileDrop(QWidget* window, IdleTest idle, std::function<void(const QString&)> open,
                   QObject* parent)
    : QObject(parent), window_(window), idle_(std::move(idle)), open_(std::move(open)) {
    setObjectName(QStringLiteral("fileDrop"));
    window_->setAcceptDrops(true);
    // The window's text boxes take drops of their own: the application's filter sees a file
    // before they do.
    qApp->installEventFilter(this);
}

FileDrop::~FileDrop() {
    qApp->removeEventFilter(this);
}

QString FileDrop::DroppedFile(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls()) {
        return {};
    }
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) {
            return url.toLocalFile();
        }
    }
    return {};
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != window_) {
        return false;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const QString name = DroppedFile(drop->mimeData());
    if (name.isEmpty()) {
        return false;
    }
    if (!idle_()) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        // Opened once the drop has ended: Open's boxes are not shown inside the drag.
        QTimer::singleShot(0, this, [this, name] { open_(name); });
    }
    return true;
}
