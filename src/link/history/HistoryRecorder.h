#pragma once
// Keeps the modem history of one link engine: every configuration the engine reads from a
// modem (a complete read, each modem a survey reads) and every one it writes to a modem (once
// its first frame has gone out, whatever the outcome) becomes an entry of the store, with the
// port and its device, the distant modem's address, the band, the outcome and the status
// line's last text, written once the link has turned idle. Any front end that drives the
// engine records alike; it only has to make one of these.

#include "link/engine/LinkTransfer.h"
#include "link/history/HistoryStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class LinkEngine;

class HistoryRecorder : public QObject {
    Q_OBJECT
public:
    // The device a port number opens (PortMap::devicePath unless a test says otherwise).
    using DeviceOf = std::function<QString(int portNumber)>;

    HistoryRecorder(HistoryStore& store, LinkEngine& engine, DeviceOf deviceOf = {},
                    QObject* parent = nullptr);

    // Off: nothing is recorded (on at the start).
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    // The entry a transfer gives; nullopt for one that moved no configuration.
    static std::optional<HistoryEntry> entryOf(const LinkTransfer& transfer, const QString& message,
                                               const QString& device);

signals:
    void recorded(const HistoryEntry& entry);
    // The history could not be written; the exchange itself is not affected.
    void recordFailed(const QString& reason);

private:
    void onTransferEnded(const LinkTransfer& transfer);
    void writePending();

    std::vector<HistoryEntry> pending_; // ended, to be written once the link is idle
    HistoryStore& store_;
    DeviceOf deviceOf_;
    QString lastMessage_;
    bool enabled_ = true;
};
