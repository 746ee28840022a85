#include "ui/files/DocumentLabel.h"

#include "ui/files/EditKeeper.h"

#include <QFileInfo>
#include <QTabWidget>

DocumentLabel::DocumentLabel(EditKeeper& keeper, QTabWidget* tabs) : QLabel(tabs), keeper_(keeper) {
    setObjectName(QStringLiteral("documentState"));
    setFocusPolicy(Qt::NoFocus);
    tabs->setCornerWidget(this, Qt::TopRightCorner);
    connect(&keeper_, &EditKeeper::documentChanged, this, &DocumentLabel::follow);
    follow();
}

void DocumentLabel::follow() {
    const QString file = keeper_.fileName();
    const QString name = file.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(file).fileName();
    const bool modified = keeper_.modified();
    setText(modified ? name + QStringLiteral(" *") : name);
    setToolTip(file.isEmpty() ? QStringLiteral("Not saved to a file") : file);
    setAccessibleName(QStringLiteral("Configuration file: ") + name +
                      (modified ? QStringLiteral(", modified") : QString()));
    setAccessibleDescription(
        modified ? QStringLiteral("Changed since last opened, saved, read or written")
                 : QStringLiteral("No changes since last opened, saved, read or written"));
}
