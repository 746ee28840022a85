#pragma once
// A label that reports mouse presses and releases (row labels, parity labels, message labels).
// One pressable by keys also takes the focus (Tab and click), and Space presses it as a click
// does.

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    void setPressableByKeys(bool pressable) {
        pressable_ = pressable;
        setFocusPolicy(pressable ? Qt::StrongFocus : Qt::NoFocus);
    }

signals:
    void clicked();
    void pressed(Qt::MouseButton button, QPoint globalPos);
    void released(Qt::MouseButton button, QPoint globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (pressable_ && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
            event->accept();
            emit clicked();
            return;
        }
        QLabel::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        emit pressed(event->button(), event->globalPosition().toPoint());
        QLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        emit released(event->button(), event->globalPosition().toPoint());
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            emit clicked();
        }
        QLabel::mouseReleaseEvent(event);
    }

private:
    bool pressable_ = false;
};
