/*
 * Keeps a table from control to tab number and help text, and puts the matching entry on the
 * status line when the pointer or the keyboard focus reaches a control. The constructor enters the
 * "Basic" controls and both sets of buttons directly, and the "Advanced" grid controls from a
 * callback, because those columns are made later. Entries go in through add(), which also installs
 * this object as the control's event filter, and eventFilter() looks the watched object up in the
 * same table. The filter only observes: events go on to the control in every case.
 */
#include "ui/editor/FieldHelp.h"

#include "ui/base/ChannelGrid.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/StatusLine.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Texts that both tabs use are held once here. The two exit texts differ in a capital letter and
// are written where they are added.
const QString kRowLabelHelp =
    QStringLiteral("For copy and paste function press right mouse button");
const QString kReadHelp = QStringLiteral("Read all channels");
const QString kWriteHelp = QStringLiteral("Write all channels");
const QString kLoadDefaultHelp = QStringLiteral("Load default values in all channels");

} // namespace

FieldHelp::FieldHelp(ChannelGrid& grid, const TabButtons& basicButtons,
                     const TabButtons& advancedButtons, QTabBar* tabBar, StatusLine& status,
                     QObject* parent)
    : QObject(parent), tabBar_(tabBar), status_(status) {
    // Generic because the columns are different containers of different widget types; it needs
    // only that an element converts to QWidget*, which is why the concrete widget headers are
    // included.
    const auto column = [this](const auto& controls, int tab, const QString& text) {
        for (QWidget* control : controls) {
            add(control, tab, text);
        }
    };
    // As constants, these can be used inside the callback below without being captured.
    constexpr int basic = BasicTab;
    constexpr int advanced = AdvancedTab;
    column(grid.LabelChan, basic, kRowLabelHelp);
    column(grid.SysCode, basic, QStringLiteral("Set System Code"));
    column(grid.RxFreq, basic,
           QStringLiteral("Set receive frequency   (F5 to decrement  F6 to increment)"));
    column(grid.TxFreq, basic,
           QStringLiteral("Set transmit frequency   (F5 to decrement  F6 to increment)"));
    column(
        grid.Broad, basic,
        QStringLiteral("Enable broadcasting mode: data to all radiomodems with same System Code"));
    column(grid.Cts485, basic, QStringLiteral("Enabled hardware handshake (CTS)"));
    column(grid.TimeDtx, basic, QStringLiteral("Set DTE data time out"));
    column(grid.BaudDte, basic, QStringLiteral("Set serial port baud rate"));
    column(grid.ParityLabel, basic, QStringLiteral("Set Parity bit: N= None ; E= Even ; O= Odd"));
    column(grid.BaudRadio, basic, QStringLiteral("Set data radio Baud Rate"));
    // The buttons are single widgets, so they skip the column loop; the tab number decides which
    // tab's help line shows the text.
    add(basicButtons.read, basic, kReadHelp);
    add(basicButtons.write, basic, kWriteHelp);
    add(basicButtons.loadDefault, basic, kLoadDefaultHelp);
    add(basicButtons.exit, basic, QStringLiteral("Exit from Program"));

    // The "Advanced" page's controls once they are made.
    grid.whenAdvancedBuilt(this, [&grid, column] {
        // The callback holds its own copy of `column`, since the local one is gone if the page is
        // built after this constructor returns. The grid is held by reference and must still exist
        // then.
        column(grid.LabelChan2.built(), advanced, kRowLabelHelp);
        column(grid.ItsAdr.built(), advanced,
               QStringLiteral("Set the address of this radio modem"));
        column(grid.TarAdr.built(), advanced, QStringLiteral("Set target Address"));
        column(grid.DigAdr.built(), advanced, QStringLiteral("Set digipeater Address"));
        column(grid.Ack.built(), advanced, QStringLiteral("Enable Packet Acknowledge"));
        column(grid.Nak2Dte.built(), advanced,
               QStringLiteral("Send NAK to DTE when no ack received"));
        column(grid.Add2Dte.built(), advanced, QStringLiteral("Send the sender address to DTE"));
        column(grid.RxAddForTx.built(), advanced,
               QStringLiteral("Use last received address for data trasmitting"));
        column(grid.Echo.built(), advanced,
               QStringLiteral("The receiver repeats the same packet to sender (link test)"));
        column(grid.AddFromDte.built(), advanced,
               QStringLiteral("Dte must send Address before data (in each frame)"));
        column(grid.Repeat.built(), advanced, QStringLiteral("Packet repetition number"));
        column(grid.PwSavOff.built(), advanced,
               QStringLiteral("Power Save duty cycle OFF time (Step 10 mS)"));
        column(grid.PwSava.built(), advanced,
               QStringLiteral("Power Save reactivation time (Step 100 mS)"));
    });
    // These buttons are handed in ready-made, so they need not wait for the page's grid controls.
    add(advancedButtons.read, advanced, kReadHelp);
    add(advancedButtons.write, advanced, kWriteHelp);
    add(advancedButtons.loadDefault, advanced, kLoadDefaultHelp);
    add(advancedButtons.exit, advanced, QStringLiteral("Exit from program"));

    // The keyboard on the tab headers is the bare tab control too: the help lines empty.
    tabBar->installEventFilter(this);
}

// `control` must not be null. Adding a control a second time replaces its entry, and the filter
// still runs once per event.
void FieldHelp::add(QWidget* control, int tab, const QString& text) {
    help_.insert(control, Help{tab, text});
    control->setAccessibleDescription(text);
    // Without tracking, Qt sends move events only while a mouse button is held down, and the line
    // would not follow a plain pointer movement.
    control->setMouseTracking(true);
    control->installEventFilter(this);
}

QString FieldHelp::helpText(const QWidget* control) const {
    const auto it = help_.constFind(control);
    return it == help_.constEnd() ? QString() : it->text;
}

bool FieldHelp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == tabBar_) {
        status_.clearInfo();
        return false;
    }
    // The help line follows the mouse and the keyboard focus alike.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter ||
        event->type() == QEvent::FocusIn) {
        const auto it = help_.constFind(watched);
        // The tab bar is filtered but has no entry, so the pointer moving over it finds nothing
        // here and leaves the help lines as they are.
        if (it != help_.constEnd()) {
            status_.setInfo(it->tab, it->text);
        }
    }
    return false;
}
