#pragma once
// The receive and transmit frequency boxes while the user works in them: the selection and
// the column's last message on entry, F5/F6 stepping by one raster step (not while the
// column is locked), the syntax test when a box is left, then the normalisation.

#include "core/model/FrequencyCoding.h"
#include "ui/editor/GridFocus.h"

#include <QObject>
#include <QString>

class ChannelGrid;
class FormConversion;
class StatusLine;
class UiServices;

class FrequencyBoxes : public QObject, public BoxRules {
    Q_OBJECT
public:
    FrequencyBoxes(ChannelGrid& grid, FormConversion& conversion, StatusLine& status,
                   UiServices& ui, GridFocus& focus, QObject* parent = nullptr);

    // RxFreqMessage / TxFreqMessage: the last message of each column, shown on entry.
    QString RxFreqMessage() const { return rxMessage_; }
    QString TxFreqMessage() const { return txMessage_; }

    // A box's frequency was clamped to the band (also while the grid is read into the table or
    // filled from it): the limit message becomes its column's message and the box takes the
    // focus back.
    void clamped(QLineEdit* box);

    void gotFocus(QLineEdit* box, int channel) override;
    void lostFocus(QLineEdit* box, int channel) override;
    bool keyPress(QLineEdit* box, int channel, QKeyEvent* event) override;
    void keyRelease(QLineEdit* box, int channel) override;
    void showPendingMessage(QLineEdit* box, int channel) override;

private:
    qz4t::Side sideOf(const QLineEdit* box) const;
    QString& messageOf(qz4t::Side side) { return side == qz4t::Side::Rx ? rxMessage_ : txMessage_; }
    bool columnLocked(qz4t::Side side) const;

    ChannelGrid& grid_;
    FormConversion& conversion_;
    StatusLine& status_;
    UiServices& ui_;
    GridFocus& focus_;
    QString rxMessage_;
    QString txMessage_;
};
