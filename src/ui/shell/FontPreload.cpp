/*
 * Runs fontconfig's initialisation and, if asked, Qt's font listing on a worker thread. `next_`,
 * guarded by `mutex_`, carries the request to the worker and then, as Stop, its completion back to
 * ~FontList, which waits for it.
 */
#include "ui/shell/FontPreload.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

FontPreload::FontPreload() : thread_([this] { run(); }) {}

FontPreload::~FontPreload() {
    tell(Next::Stop);
    thread_.join();
}

void FontPreload::run() {
    FcInit();
    std::unique_lock<std::mutex> lock(mutex_);
    told_.wait(lock, [this] { return next_ != Next::Wait; });
    const bool list = next_ == Next::FontList;
    lock.unlock();
    if (list) {
        QFontDatabase::families();
    }
    lock.lock();
    next_ = Next::Stop;
    told_.notify_all();
}

void FontPreload::tell(Next next) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first request counts: the Stop from ~FontPreload changes nothing once a FontList
    // was asked for.
    if (next_ == Next::Wait) {
        next_ = next;
        told_.notify_all();
    }
}

FontPreload::FontList::FontList(FontPreload& preload) : preload_(preload) {
    preload_.tell(Next::FontList);
}

FontPreload::FontList::~FontList() {
    std::unique_lock<std::mutex> lock(preload_.mutex_);
    preload_.told_.wait(lock, [this] { return preload_.next_ == Next::Stop; });
}
