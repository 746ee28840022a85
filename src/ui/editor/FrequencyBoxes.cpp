/*
 * Handles the frequency boxes as a BoxRules object of GridFocus: F5 and F6 step the text, and
 * leaving a box tests the syntax before FormConversion normalises the value. Each column, not each
 * box, has one message, copied from the first error line after a check and put back there on
 * entry.
 */
#include "ui/editor/FrequencyBoxes.h"

#include "core/editor/FieldRules.h"
#include "core/editor/FrequencyEntry.h"
#include "link/port/TextBytes.h"
#include "ui/base/Announcer.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/FormConversion.h"
#include "ui/base/StatusLine.h"
#include "ui/base/UiServices.h"

#include <QKeyEvent>
#include <QLineEdit>

using qz4t::Side;

FrequencyBoxes::FrequencyBoxes(ChannelGrid& grid, FormConversion& conversion, StatusLine& status,
                               UiServices& ui, GridFocus& focus, QObject* parent)
    : QObject(parent), grid_(grid), conversion_(conversion), status_(status), ui_(ui),
      focus_(focus) {
    // Both columns are attached without waiting for a page to be built, so their boxes must exist
    // by now.
    for (int c = 0; c < kGridChannels; ++c) {
        focus_.attach(grid_.RxFreq[c], c, this);
        focus_.attach(grid_.TxFreq[c], c, this);
    }
}

Side FrequencyBoxes::sideOf(const QLineEdit* box) const {
    return box->objectName() == QLatin1String("TxFreq") ? Side::Tx : Side::Rx;
}

bool FrequencyBoxes::columnLocked(Side side) const {
    // Element 0 stands for the lock state of its column.
    return (side == Side::Rx ? grid_.RxFreq[0] : grid_.TxFreq[0])->isReadOnly();
}

void FrequencyBoxes::clamped(QLineEdit* box) {
    // Reads the limit message off the status line, so it must be there before this call.
    messageOf(sideOf(box)) = status_.errMsg1();
    focus_.returnFocus(box);
}

void FrequencyBoxes::gotFocus(QLineEdit* box, int) {
    GridFocus::CheckForMouse(box);
    status_.setErrMsg1(messageOf(sideOf(box)));
}

void FrequencyBoxes::lostFocus(QLineEdit* box, int channel) {
    const Side side = sideOf(box);
    if (!qz4t::FrequencySyntaxOk(box->text().toStdString())) {
        box->setText(QString());
        status_.setErrMsg1(qz4t::Text(qz4t::kFrequencyInputError));
        ui_.beep();
        focus_.returnFocus(box);
        // The focus return is only queued, so the message is stored before gotFocus() shows it
        // again.
        messageOf(side) = status_.errMsg1();
        // The emptied box must not go on to the normalisation.
        return;
    }
    // Out of band, the normalisation asks for the focus back itself (see clamped()).
    conversion_.NormalizeFrequency(side, channel);
    messageOf(side) = status_.errMsg1();
}

bool FrequencyBoxes::keyPress(QLineEdit* box, int, QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        return true;
    }
    // A read-only box refuses typing but not setText(), so the lock has to be tested here.
    if ((key == Qt::Key_F5 || key == Qt::Key_F6) && !columnLocked(sideOf(box))) {
        const auto step = key == Qt::Key_F5 ? qz4t::FrequencyStep::Down : qz4t::FrequencyStep::Up;
        box->setText(QString::fromStdString(qz4t::StepFrequencyText(box->text().toStdString(), step,
                                                                    conversion_.BandLowerKhz(),
                                                                    conversion_.BandUpperKhz())));
        // A text set by a key the box does not type is not read out by a screen reader.
        status_.announcer().announce(box->text());
    }
    return false;
}

void FrequencyBoxes::keyRelease(QLineEdit* box, int) {
    // A blank anywhere empties the box: "433 5" is not shortened to "433".
    if (qz4t::ContainsBlank(box->text().toStdString())) {
        box->setText(QString());
    }
}

void FrequencyBoxes::showPendingMessage(QLineEdit* box, int) {
    status_.setErrMsg1(messageOf(sideOf(box)));
}
