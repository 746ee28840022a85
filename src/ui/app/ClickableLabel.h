/*
 * Adds press, release and click signals to a QLabel by emitting them from the mouse handlers,
 * before the base class handles the event.
 */
#pragma once
// A label that reports mouse presses and releases (row labels, parity labels, message labels).

#include <QLabel>
#include <QMouseEvent>

class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();
    void pressed(Qt::MouseButton button, QPoint globalPos);
    void released(Qt::MouseButton button, QPoint globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override {
        emit pressed(event->button(), event->globalPosition().toPoint());
        QLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        emit released(event->button(), event->globalPosition().toPoint());
        // A click needs the left button to be let go inside the label; clicked then follows
        // released.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            emit clicked();
        }
        QLabel::mouseReleaseEvent(event);
    }
};
