#pragma once
// The option check boxes and the parity labels of the grid, told to the grid's rows: a box the
// user ticks or unticks (a click, Space, a screen reader's press) runs the option rules of its
// row (broadcast, acknowledge and echo exclude each other; the address options fix the
// addresses the channel uses), and the parity label cycles N, E, O when clicked or pressed by
// Space, telling a screen reader its new letter through `announcer` (when given).

#include <QObject>

class Announcer;
class ChannelGrid;
class FormConversion;

class OptionRules : public QObject {
    Q_OBJECT
public:
    OptionRules(ChannelGrid& grid, FormConversion& conversion, Announcer* announcer = nullptr,
                QObject* parent = nullptr);

    // Connects the controls of the rows built since (a page built when first shown).
    void attach();

private:
    void parityClicked(int channel);

    ChannelGrid& grid_;
    FormConversion& conversion_;
    Announcer* announcer_;
    // Per channel, whether the Basic and the Advanced controls are connected.
    bool basicAttached_ = false;
    bool advancedAttached_ = false;
};
