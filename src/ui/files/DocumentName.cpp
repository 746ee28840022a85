/*
 * Holds the window's file names, modified mark and baseline; setFileName() and setModified() both
 * go through setState(), which stays silent when nothing differs.
 */
#include "ui/files/DocumentName.h"

DocumentName::DocumentName(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("documentName"));
}

void DocumentName::lendTo(const QString& path) {
    // The user's name is put aside before it is overwritten, so calls must not nest.
    savedFileName_ = currentFileName_;
    currentFileName_ = path;
    lent_ = true;
}

void DocumentName::putBack() {
    lent_ = false;
    currentFileName_ = savedFileName_;
}

void DocumentName::setFileName(const QString& name) {
    setState(name, modified_);
}

void DocumentName::setModified(bool modified) {
    setState(fileName_, modified);
}

void DocumentName::setState(const QString& name, bool modified) {
    if (fileName_ == name && modified_ == modified) {
        return;
    }
    fileName_ = name;
    modified_ = modified;
    emit changed();
}

void DocumentName::restore(const QString& name) {
    // Set before changed() can be emitted, so slots already see it.
    currentFileName_ = name;
    setFileName(name);
}
