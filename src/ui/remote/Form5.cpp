#include "ui/remote/Form5.h"

#include "ui/base/FontFit.h"
#include "ui/base/Twips.h"

#include "core/model/TextHelpers.h"
#include "core/remote/RemoteEntries.h"
#include "link/port/TextBytes.h"
#include "ui/base/StatusLine.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>

namespace {

const QString kLoadHint =
    QStringLiteral("Insert: System code, Digipeaters(if used) and Target address");

// The choice rests on the object names that the constructor gives the boxes, so a renamed box
// needs its new name here too. A name that matches none of the first three gets the PwSavOff text.
QString Hint(const QObject* box) {
    const QString name = box->objectName();
    if (name == QLatin1String("R_System")) {
        return QStringLiteral("Insert remote system code (0 to 63)");
    }
    if (name == QLatin1String("R_Digi")) {
        return QStringLiteral("Insert digipeater address ; leave blank if not used");
    }
    if (name == QLatin1String("R_Target")) {
        return QStringLiteral("Insert target address (1 to 255)");
    }
    return QStringLiteral("Insert remote PwSavOff value (0 to 240)");
}

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

Form5::Form5(qz4t::RemoteState& state, StatusLine& status, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state), status_(status) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Remote radiomodem address"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(Twips(3135), Twips(3090));
    setMouseTracking(true);

    // Created in their tab order.
    R_System = makeBox("R_System", QStringLiteral("Remote System code"), 240, 240, 495, 3, true);
    Label1 = makeLabel("Label1", QStringLiteral("Remote System code"), 840, 270, 2200);
    Label2 = makeLabel("Label2", QStringLiteral("Digipeaters address (8 max)"), 240, 600, 2655);
    Label4 = makeLabel("Label4", QStringLiteral("separated by comma"), 240, 840, 2655);
    R_Digi = makeBox("R_Digi", QStringLiteral("Digipeaters address (8 max), separated by comma"),
                     240, 1080, 2655, 31, false);
    R_Target =
        makeBox("R_Target", QStringLiteral("Remote Target address"), 240, 1560, 495, 3, true);
    Label3 = makeLabel("Label3", QStringLiteral("Remote Target address"), 840, 1590, 2200);
    R_PwSavOff = makeBox("R_PwSavOff", QStringLiteral("Remote PwSavOff"), 240, 2040, 495, 3, true);
    Label5 = makeLabel("Label5", QStringLiteral("Remote PwSavOff"), 840, 2070, 2200);
    Label1->setBuddy(R_System);
    Label2->setBuddy(R_Digi);
    Label3->setBuddy(R_Target);
    Label5->setBuddy(R_PwSavOff);

    const auto makeButton = [this](const char* name, const QString& text, int x) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setAccessibleName(text);
        button->setGeometry(Twips(x), Twips(2520), Twips(975), Twips(375));
        // Enter walks the focus (or presses the button that has it); it never reaches a
        // default button from a text box.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(this);
        return button;
    };
    RemoteOk = makeButton("RemoteOk", QStringLiteral("OK"), 120);
    RemoteCancel = makeButton("RemoteCancel", QStringLiteral("Cancel"), 2040);
    connect(RemoteOk, &QPushButton::clicked, this, &Form5::ok);
    connect(RemoteCancel, &QPushButton::clicked, this, &Form5::cancel);

    // A larger desktop font makes the dialog larger, never cuts its texts.
    Label4->setBuddy(R_Digi); // the second line of the digipeaters' label, not a text of its own
    GrowWithFont(this);

    // Load.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    status_.setInfo(0, kLoadHint);
    status_.setInfo(1, kLoadHint);
    R_System->setText(QString::fromStdString(state_.RemoteSystemText));
    R_Digi->setText(QString::fromStdString(state_.RemoteDigiText));
    R_Target->setText(QString::fromStdString(state_.RemoteTargetText));
    R_PwSavOff->setText(QString::fromStdString(state_.RemotePwSavOffText));
    state_.RemoteDialogResult = qz4t::RemoteState::kDialogOpen;
    R_System->setFocus();
}

QLineEdit* Form5::makeBox(const char* name, const QString& accessibleName, int x, int y, int width,
                          int maxLength, bool centred) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(accessibleName);
    box->setGeometry(Twips(x), Twips(y), Twips(width), Twips(255) + 4);
    // The 31 of the digipeater box is eight addresses of three digits and seven commas, 8 * 3 + 7.
    // The limit also cuts a longer text loaded later with setText().
    box->setMaxLength(maxLength);
    if (centred) {
        box->setAlignment(Qt::AlignCenter);
    }
    // The colour of inactive window borders: the button face of the classic desktop scheme.
    QPalette colours = box->palette();
    // Base is the colour a line edit paints behind its text; the other colours stay those of the
    // theme.
    colours.setColor(QPalette::Base, colours.color(QPalette::Button));
    box->setPalette(colours);
    box->setMouseTracking(true);
    box->installEventFilter(this);
    return box;
}

QLabel* Form5::makeLabel(const char* name, const QString& text, int x, int y, int width) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(Twips(x), Twips(y), Twips(width), Twips(255));
    return label;
}

// True keeps the event from the control. For a key press the answer is dialogKeyDown()'s alone, so
// a key it does not use up still reaches the focused box or button.
bool Form5::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        return dialogKeyDown(static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
        if (box) {
            // The box's own focus handling runs first (it may select everything when the
            // focus comes by Tab); then this dialog's rule.
            const int caretBefore = box->cursorPosition();
            // Calling event() directly does not pass through the event filters, so this does not
            // come back here.
            box->event(event);
            focusInBox(box, caretBefore);
            // The box has already handled this event; letting it through would run the focus
            // handling a second time and could undo the selection made above.
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (box) {
            setHint(Hint(box));
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void Form5::mouseMoveEvent(QMouseEvent* event) {
    setHint(QString());
    QDialog::mouseMoveEvent(event);
}

void Form5::setHint(const QString& text) {
    status_.setInfo(0, text);
    status_.setInfo(1, text);
}

// The caret has to be read before the box handles the focus, since a focus by Tab selects the text
// and moves the caret to its end. An existing selection is kept in the other three boxes, and an
// empty text simply gets an empty selection.
void Form5::focusInBox(QLineEdit* box, int caretBefore) {
    if (box == R_Digi) {
        // Left as it was: no selection made on the focus.
        box->deselect();
        box->setCursorPosition(caretBefore);
        return;
    }
    if (!box->hasSelectedText()) {
        box->setSelection(0, static_cast<int>(box->text().size()));
    }
}

// Enter is used up here. The arrows only decide whether the focus moves as well, and are then
// passed on to the control.
bool Form5::dialogKeyDown(QKeyEvent* event) {
    const int key = event->key();
    QWidget* focused = focusWidget();
    auto* box = qobject_cast<QLineEdit*>(focused);
    if (IsEnter(key)) {
        if (auto* button = qobject_cast<QPushButton*>(focused)) {
            button->click();
        } else {
            moveFocusLater(true); // the Enter itself is not typed
        }
        return true;
    }
    const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    if (!back && !forward) {
        return false;
    }
    if (!box) {
        status_.setErrMsg1(QStringLiteral("Error Number ") +
                           QString::fromStdString(qz4t::NumberToText(kNoTextFailure)));
        return false;
    }
    if (back) {
        if (box->hasSelectedText()) {
            // Dropping the selection with the caret at 1 keeps the focus in the box for this key.
            // With "125" selected, Left puts the caret at 1 and the box then moves it to 0; the
            // next Left finds 0 and goes to the previous box.
            box->setCursorPosition(1);
        }
        if (box->cursorPosition() == 0) {
            moveFocusLater(false);
        }
    } else if (box->cursorPosition() == box->text().size()) {
        moveFocusLater(true);
    }
    return false; // the box handles the key as well
}

void Form5::moveFocusLater(bool next) {
    // As a Tab or Shift+Tab typed after the key: the box sees the key first.
    QMetaObject::invokeMethod(
        this, [this, next] { focusNextPrevChild(next); }, Qt::QueuedConnection);
}

void Form5::ok() {
    const qz4t::RemoteEntryCheck check =
        qz4t::CheckRemoteEntries(R_System->text().toStdString(), R_Digi->text().toStdString(),
                                 R_Target->text().toStdString(), R_PwSavOff->text().toStdString());
    if (check.digiChecked) {
        state_.DigiAddressBlock = check.digiBlock;
    }
    QLineEdit* refused = nullptr;
    switch (check.failed) {
    case qz4t::RemoteBox::None:
        break;
    case qz4t::RemoteBox::System:
        refused = R_System;
        break;
    case qz4t::RemoteBox::Target:
        refused = R_Target;
        break;
    case qz4t::RemoteBox::PwSavOff:
        refused = R_PwSavOff;
        break;
    case qz4t::RemoteBox::Digi:
        refused = R_Digi;
        break;
    }
    if (refused) {
        // The focus first: a screen reader that sees the box emptied before it has the focus
        // takes the focus in silently.
        refused->setFocus();
        refused->clear();
        status_.setErrMsg1(qz4t::Text(check.message));
        return;
    }
    state_.RemoteSystemText = R_System->text().toStdString();
    state_.RemoteDigiText = R_Digi->text().toStdString();
    state_.RemoteTargetText = R_Target->text().toStdString();
    state_.RemotePwSavOffText = R_PwSavOff->text().toStdString();
    state_.RemoteAttempt = 0;
    state_.RemoteDialogResult = qz4t::RemoteState::kDialogConfirmed;
    accept();
}

void Form5::cancel() {
    state_.RemoteDialogResult = qz4t::RemoteState::kDialogOpen;
    reject();
}
