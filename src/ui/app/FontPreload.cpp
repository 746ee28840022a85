/*
 * Fills Qt's font database on a second thread, joined on destruction.
 */
#include "ui/app/FontPreload.h"

#include <QFontDatabase>
#include <QStringList>

FontPreload::FontPreload() : thread_([] { QFontDatabase::families(); }) {}

FontPreload::~FontPreload() {
    thread_.join();
}
