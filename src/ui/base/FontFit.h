#pragma once
// Dialogs laid out by position (sizes given in twips) keep those sizes as their least, and grow
// with the desktop's font: at a larger font every position and size is scaled by the factor the
// widest or tallest text needs, so nothing is cut ("Remote System co..." at 12 points).

class QWidget;

// The factor `dialog`'s direct children need to show their texts whole (1 when they fit).
double FontGrowth(const QWidget* dialog);
// Scales the children's geometry and the dialog's fixed size by FontGrowth (no change at 1).
void GrowWithFont(QWidget* dialog);
