/*
 * Joins the table history and the file name state into one document for the window. Commands that
 * take the configuration commit the box being edited first, through snapshot(); views use
 * shownSent(), which commits nothing. Changes come back from the history through follow(), which
 * finds the changed fields by comparing with last_.
 */
#include "ui/files/WindowDocument.h"

#include "core/editor/ConfigChecks.h"
#include "core/model/ChannelTable.h"
#include "ui/files/DocumentName.h"
#include "ui/files/EditKeeper.h"

WindowDocument::WindowDocument(TableHistory& history, DocumentName& name,
                               std::function<const QObject*()> commitBox, QObject* parent)
    : QObject(parent), history_(history), name_(name), commitBox_(std::move(commitBox)),
      last_(history.recorded()) {
    setObjectName(QStringLiteral("document"));
    connect(&history_, &TableHistory::changed, this, &WindowDocument::follow);
    connect(&name_, &DocumentName::changed, this, &WindowDocument::stateChanged);
}

void WindowDocument::commitEdit() {
    // The box is committed before record(), so that its checked text is in the step recorded. No
    // box gives nullptr, which editName() then receives.
    const QObject* box = commitBox_ ? commitBox_() : nullptr;
    history_.record(history_.editName(box));
}

TableState WindowDocument::snapshot() {
    commitEdit();
    return history_.current();
}

qz4t::Configuration WindowDocument::sent() {
    return qz4t::WriteForm(EditKeeper::ConfigurationOf(snapshot()));
}

qz4t::Configuration WindowDocument::shownSent() const {
    return qz4t::WriteForm(EditKeeper::ConfigurationOf(history_.current()));
}

QString WindowDocument::fileName() const {
    return name_.fileName();
}

bool WindowDocument::modified() const {
    return name_.modified();
}

QString WindowDocument::userFileName() const {
    return name_.userFileName();
}

void WindowDocument::restoreFileName(const QString& name) {
    name_.restore(name);
}

void WindowDocument::follow() {
    // A step that alters fields 2 and 3 of channel 5 emits fieldChanged(5, 2) and fieldChanged(5,
    // 3), then changed() once.
    const TableState now = history_.recorded();
    for (int c = 0; c < qz4t::kChannelCount; ++c) {
        for (int f = qz4t::ChannelNumber; f <= qz4t::kRecordFields; ++f) {
            if (now.table.at(c, f) != last_.table.at(c, f)) {
                emit fieldChanged(c, f);
            }
        }
    }
    last_ = now;
    emit changed();
}
