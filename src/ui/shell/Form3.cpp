/*
 * Builds a modal dialog of four centred text lines and an OK button, then places it in the middle
 * of a screen. The constructor fixes the size only after the layout is filled, and showEvent
 * relies on that finished size to work out the position.
 */
#include "ui/shell/Form3.h"

#include "ui/base/Twips.h"

#include "Version.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The parent owns the label. Plain text format keeps Qt from reading markup in the text.
QLabel* makeLine(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

Form3::Form3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    ProgramName = makeLine(this, "ProgramName", QString::fromLatin1(qz4t::kProgramName));
    // font() gives a copy, so the bold version has to be set back on the label.
    QFont bold = ProgramName->font();
    bold.setBold(true);
    ProgramName->setFont(bold);
    VersionLabel = makeLine(this, "VersionLabel",
                            QStringLiteral("Version %1").arg(QLatin1String(qz4t::kVersion)));
    QtVersionLabel =
        makeLine(this, "QtVersionLabel", QStringLiteral("Qt %1").arg(QLatin1String(qVersion())));
    LicenceLabel = makeLine(this, "LicenceLabel", QStringLiteral("Licence: MIT"));
    for (QLabel* line : {ProgramName, VersionLabel, QtVersionLabel, LicenceLabel}) {
        layout->addWidget(line);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->setCenterButtons(true);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);

    // 4815 x 2010 twips, unless the desktop's fonts need more room for the four lines.
    const QSize given(kWidthTwips / kTwipsPerPixel, kHeightTwips / kTwipsPerPixel);
    // The larger value is taken for width and height separately. sizeHint() counts only what the
    // layout already holds, so this stays after the last addWidget.
    setFixedSize(given.expandedTo(sizeHint()));
}

void Form3::showEvent(QShowEvent* event) {
    // Spontaneous events come from the window system, for example on restoring a minimised window;
    // the box then stays where the user moved it.
    if (!event->spontaneous()) {
        const QScreen* shownOn = parentWidget() ? parentWidget()->screen() : screen();
        if (shownOn == nullptr) {
            shownOn = QGuiApplication::primaryScreen();
        }
        if (shownOn != nullptr) {
            // This is the whole screen, task bar included. Its left and top matter on a second
            // monitor: with left 1920, width 1920 and a box 400 wide, x is 1920 + 760 = 2680.
            const QRect available = shownOn->geometry();
            const QSize outer = frameGeometry().size();
            move(available.left() + (available.width() - outer.width()) / 2,
                 available.top() + (available.height() - outer.height()) / 2);
        }
    }
    QDialog::showEvent(event);
}
