#pragma once
// The few colours of the window that are not the desktop's own: the green of the messages,
// the dark red of the power instructions, the navy of the progress bars, the white of the link
// test's figures and the pink of an empty target box. Each is kept as it is in a light theme;
// in a dark one it becomes the matching colour of the palette, or the same hue lightened
// until its text reads at kTextContrast against what lies under it. The colours follow the
// desktop when its palette changes while the utility runs.

#include <QColor>

#include <functional>

class QLabel;
class QLineEdit;
class QPalette;
class QPushButton;
class QWidget;

namespace Theme {

// WCAG 2 minimum contrast of normal text (AA), and of the parts of a control one must see.
constexpr double kTextContrast = 4.5;
constexpr double kGraphicContrast = 3.0;

// WCAG 2 relative luminance (0 black .. 1 white) and contrast ratio (1 .. 21).
double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);

// A palette whose windows are darker than their text.
bool IsDark(const QPalette& palette);

// `wanted` when it reaches `contrast` against `background`; otherwise `wanted` blended
// towards white (on a dark background) or black (on a light one) just far enough.
QColor Legible(const QColor& wanted, const QColor& background, double contrast = kTextContrast);

// The colours of the window as a light theme shows them.
inline const QColor kMessageGreen{0x00, 0x64, 0x00};
inline const QColor kDarkRed{128, 0, 0};
inline const QColor kInstructionGrey{224, 224, 224};
inline const QColor kProgressNavy{0x00, 0x00, 0x80};
inline const QColor kTargetPink{255, 198, 198};
inline const QColor kStoppingPink{255, 192, 192};

// Runs `apply` now and again whenever the desktop's palette or style changes. The painters
// below follow by themselves.
void Follow(QWidget* widget, std::function<void()> apply);

// The message labels of the status line: bold dark green on the window.
void PaintMessageLabel(QLabel* label);
// A power instruction of the link test: dark red on the page, as the style draws the page.
void PaintInstruction(QLabel* label);
// The framed heading of the link test: dark red on light grey.
void PaintFramedInstruction(QLabel* label);
// A counter or figure of the link test: a white box with dark text.
void PaintFigure(QLabel* label);
// The growing bar of a progress frame: navy.
void PaintProgressBar(QWidget* bar);
// The target box: pink while it is empty, the ordinary box colour once it holds text.
void PaintTargetBox(QLineEdit* box, bool empty);
// Start Test: pink while a stop is pending, the ordinary button colour otherwise.
void PaintStartButton(QPushButton* button, bool pink);

} // namespace Theme
