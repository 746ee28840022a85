#pragma once
// The rules between the options of one channel: broadcast, acknowledge and echo exclude
// each other; the address options fix the addresses the channel uses. A rule runs whenever
// its box's value changes, by a click or from code, and nests when it changes another box.
// Also the parity label, which cycles N, E, O when clicked or pressed by Space, and tells a
// screen reader its new letter through `announcer` (when given).

#include <QObject>

#include <functional>

class Announcer;
class ChannelGrid;
namespace qz4t {
class ChannelTable;
}

class OptionRules : public QObject {
    Q_OBJECT
public:
    // `changed` is told a row's options or parity have changed, once their rules have run.
    OptionRules(ChannelGrid& grid, const qz4t::ChannelTable& table,
                std::function<void(int channel)> changed, Announcer* announcer = nullptr,
                QObject* parent = nullptr);

    void broadChanged(int channel, bool ticked);
    void ackChanged(int channel, bool ticked);
    void echoChanged(int channel, bool ticked);
    void addFromDteChanged(int channel, bool ticked);
    void rxAddForTxChanged(int channel, bool ticked);
    void parityClicked(int channel);

private:
    void tell(int channel);

    ChannelGrid& grid_;
    const qz4t::ChannelTable& table_;
    std::function<void(int)> changed_;
    Announcer* announcer_;
};
