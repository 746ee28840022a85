#pragma once
// One port of a provisioning run: the link engine on that port, driven without a nested event
// loop, so that several ports run side by side in one loop. Each call starts one exchange and
// answers through its callback once the link is idle again (never from inside the call).

#include "core/files/ConfigDocument.h"
#include "core/linktest/LinkTestFrames.h"
#include "core/model/ChannelTable.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class LinkEngine;
class LinkTestSession;
class SerialPort;

struct LinkOutcome {
    bool ok = false;
    std::string message; // the window's message: the final one, or the failure's
};

// The link test after a write: frames of the window's link test (its first text, no
// digipeater) to `target` on the link layer's LinkTestSession, as the window's Step 2 sends
// and judges them.
struct LinkTestRequest {
    int target = 0;
    int frames = 0;
    int sysCode = 1;   // LinkTestSysCode: channel 0's system code
    int pwSavOff = 0;  // LinkTestPwSavOff: channel 0's
    int baudRadio = 2; // channel 0's radio rate code
};

struct LinkTestOutcome {
    LinkOutcome link;
    long long sent = 0;
    qz4t::LinkTestStatistics statistics;
};

class PortLink : public QObject {
    Q_OBJECT
public:
    PortLink(std::unique_ptr<SerialPort> port, int portNumber);
    ~PortLink() override;

    int portNumber() const { return portNumber_; }
    bool busy() const;

    void read(std::function<void(LinkOutcome, qz4t::Configuration)> done);
    void write(const qz4t::Configuration& config, std::function<void(LinkOutcome)> done);
    void linkTest(const LinkTestRequest& request, std::function<void(LinkTestOutcome)> done);

    // Ends a read at once (its callback follows with a failure); a write goes on to its end.
    void cancelRead();
    // The link test stops after the frame on its way.
    void stopLinkTest();
    void closePort();

signals:
    // The channel being transferred (LinkChannel) as the exchange goes on.
    void progress(int channel);

private:
    void begin();
    LinkOutcome outcome() const;

    std::unique_ptr<LinkEngine> engine_;
    std::unique_ptr<LinkTestSession> linkTest_;
    int portNumber_;
    qz4t::ModelState model_;
    QString failure_;
    QString lastMessage_;
    bool done_ = false;
    bool reading_ = false;
    std::function<void()> finished_;
};
