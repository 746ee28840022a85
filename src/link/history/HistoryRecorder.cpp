/*
 * Turns the ended transfers of a LinkEngine into entries of a HistoryStore, in two steps. The
 * engine's last message is remembered, and an end signal queues an entry with it in pending_; when
 * the engine reports idle, the queue is appended to the store in order. Each append is answered
 * with either recorded or recordFailed.
 */
#include "link/history/HistoryRecorder.h"

#include "link/engine/LinkEngine.h"
#include "link/port/PortMap.h"

HistoryRecorder::HistoryRecorder(HistoryStore& store, LinkEngine& engine, DeviceOf deviceOf,
                                 QObject* parent)
    : QObject(parent), store_(store),
      deviceOf_(deviceOf ? std::move(deviceOf) : DeviceOf(&PortMap::devicePath)) {
    connect(&engine, &LinkEngine::message, this,
            [this](const QString& text) { lastMessage_ = text; });
    connect(&engine, &LinkEngine::transferEnded, this, &HistoryRecorder::onTransferEnded);
    connect(&engine, &LinkEngine::transferReported, this, &HistoryRecorder::onTransferEnded);
    // The entry is written once the link is idle, never while an exchange waits on it.
    connect(&engine, &LinkEngine::idleChanged, this, [this](bool idle) {
        if (idle) {
            writePending();
        }
    });
}

void HistoryRecorder::writePending() {
    // The queue is emptied before the loop, so a slot that leads to new entries cannot change the
    // vector being walked. An entry that fails is reported and not queued again.
    std::vector<HistoryEntry> pending;
    pending.swap(pending_);
    for (const HistoryEntry& entry : pending) {
        if (store_.append(entry)) {
            // append() took a copy; the store's last entry is the one with id and time filled in.
            emit recorded(store_.entries().back());
        } else {
            emit recordFailed(store_.lastError());
        }
    }
}

// id and time stay unset here; append() gives them, so the time is that of the writing.
std::optional<HistoryEntry> HistoryRecorder::entryOf(const LinkTransfer& transfer,
                                                     const QString& message,
                                                     const QString& device) {
    if (!transfer.configuration) {
        return std::nullopt;
    }
    HistoryEntry entry;
    entry.direction = transfer.direction;
    entry.outcome = transfer.outcome;
    entry.message = message;
    entry.port = transfer.portNumber;
    entry.device = device;
    entry.setConfiguration(*transfer.configuration);
    entry.modemBand = transfer.modemBand;
    entry.remote = transfer.remote;
    if (transfer.remote) {
        entry.remoteSystem = transfer.remoteSystem;
        entry.digipeaters = transfer.digipeaters;
        entry.remoteTarget = transfer.remoteTarget;
    }
    return entry;
}

void HistoryRecorder::onTransferEnded(const LinkTransfer& transfer) {
    // Taken and cleared even when recording is off, so that no later transfer inherits this text.
    const QString message = lastMessage_;
    lastMessage_.clear();
    if (!enabled_) {
        return;
    }
    const auto entry = entryOf(transfer, message, deviceOf_(transfer.portNumber));
    if (!entry) {
        return;
    }
    pending_.push_back(*entry);
}
