/*
 * Builds a fixed-size, application-modal password window that reports its text through two
 * signals. Enter emits entered() and then accepts, which leads to done() and unloading() with the
 * same text; closing the window emits unloading() alone.
 */
#include "ui/editor/Form4.h"

#include "ui/base/FontFit.h"
#include "ui/base/Twips.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

Form4::Form4(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Password"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(Twips(1455), Twips(630));

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("Password"));
    Text1->setEchoMode(QLineEdit::Password);
    Text1->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    Text1->setGeometry(Twips(120), Twips(120), Twips(1215), Twips(375));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(13.5);
    Text1->setFont(font);
    connect(Text1, &QLineEdit::returnPressed, this, [this] {
        emit entered(Text1->text());
        accept();
    });

    GrowWithFont(this);

    // Centred on the screen.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        // The screen's origin counts on a second monitor: with x 1920, width 1920 and a dialog 100
        // wide, the left edge is 1920 + 910 = 2830.
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void Form4::done(int result) {
    emit unloading(Text1->text());
    // Cleared after the signal, so that listeners still get the text and a dialog shown again
    // starts empty.
    Text1->clear();
    QDialog::done(result);
}
