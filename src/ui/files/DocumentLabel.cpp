/*
 * Shows the document's file name and modified mark in the corner of the tab bar. Each
 * stateChanged() of the document leads to follow(), which builds every text afresh from the
 * document, so the label keeps no copy that could go stale.
 */
#include "ui/files/DocumentLabel.h"

#include "ui/files/WindowDocument.h"

#include <QFileInfo>
#include <QTabWidget>

DocumentLabel::DocumentLabel(WindowDocument& document, QTabWidget* tabs)
    : QLabel(tabs), document_(document) {
    setObjectName(QStringLiteral("documentState"));
    setFocusPolicy(Qt::NoFocus);
    tabs->setCornerWidget(this, Qt::TopRightCorner);
    connect(&document_, &WindowDocument::stateChanged, this, &DocumentLabel::follow);
    // The signal tells only later changes, so the first texts are filled in here.
    follow();
}

void DocumentLabel::follow() {
    const QString file = document_.fileName();
    // Only the last part of the path is shown: "/home/a/site.rmn" gives "site.rmn", or "site.rmn
    // *" when modified.
    const QString name = file.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(file).fileName();
    const bool modified = document_.modified();
    setText(modified ? name + QStringLiteral(" *") : name);
    setToolTip(file.isEmpty() ? QStringLiteral("Not saved to a file") : file);
    setAccessibleName(QStringLiteral("Configuration file: ") + name +
                      (modified ? QStringLiteral(", modified") : QString()));
    setAccessibleDescription(
        modified ? QStringLiteral("Changed since last opened, saved, read or written")
                 : QStringLiteral("No changes since last opened, saved, read or written"));
}
