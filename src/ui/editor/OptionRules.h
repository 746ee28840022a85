#pragma once
// The option check boxes and the parity labels of the grid, told to the grid's rows: a box the
// user ticks or unticks (a click, Space, a screen reader's press) runs the option rules of its
// row (broadcast, acknowledge and echo exclude each other; the address options fix the
// addresses the channel uses), and the parity label cycles N, E, O when clicked or pressed by
// Space, telling a screen reader its new letter through `announcer` (when given).

#include "core/model/RowConversion.h"

#include <QObject>

#include <initializer_list>

class Announcer;
class ChannelGrid;
class FormConversion;

class OptionRules : public QObject {
    Q_OBJECT
public:
    OptionRules(ChannelGrid& grid, FormConversion& conversion, Announcer* announcer = nullptr,
                QObject* parent = nullptr);

private:
    // Tells the rows the ticks of these option boxes, on every channel.
    void attach(std::initializer_list<qz4t::OptionBox> boxes);
    void parityClicked(int channel);

    ChannelGrid& grid_;
    FormConversion& conversion_;
    Announcer* announcer_;
};
