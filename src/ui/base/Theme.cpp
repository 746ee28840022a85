#include "ui/base/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

double Channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QColor Blend(const QColor& from, const QColor& to, double share) {
    const auto mix = [share](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * share));
    };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

// The palette the colours are judged against: the desktop's, as it is now.
QPalette Desktop() {
    return QApplication::palette();
}

// Runs its function again when the palette or style changes: the application's palette
// reaches a control as a change of its own palette, passed down from its window. The change
// the function itself makes does not bring it back.
class Follower : public QObject {
public:
    Follower(QWidget* widget, std::function<void()> apply)
        : QObject(widget), apply_(std::move(apply)) {
        widget->installEventFilter(this);
        run();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::PaletteChange || type == QEvent::ApplicationPaletteChange ||
            type == QEvent::StyleChange || type == QEvent::ThemeChange ||
            type == QEvent::ParentChange) {
            run();
        }
        return false;
    }

private:
    void run() {
        if (running_) {
            return;
        }
        running_ = true;
        apply_();
        running_ = false;
    }

    std::function<void()> apply_;
    bool running_ = false;
};

// Installs `paint` on `widget` once (it reads the state it needs from the widget) and runs it.
void FollowOnce(QWidget* widget, const char* key, const std::function<void()>& paint) {
    if (widget->property(key).toBool()) {
        paint();
        return;
    }
    widget->setProperty(key, true);
    Theme::Follow(widget, paint);
}

void SetColours(QWidget* widget, QPalette::ColorRole textRole, const QColor& text,
                QPalette::ColorRole backgroundRole, const QColor& background) {
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, textRole, text);
        if (background.isValid()) {
            palette.setColor(group, backgroundRole, background);
        }
    }
    widget->setPalette(palette);
}

// The pink of an empty box or a pending stop: itself in a light theme; in a dark one a dark
// rose that still tells the box apart from the others.
QColor Pink(const QColor& pink, const QColor& ordinary) {
    return Theme::IsDark(Desktop()) ? Blend(ordinary, pink, 0.35) : pink;
}

// What the style draws under the controls of a tab page. Not the window's colour: Fusion, for
// one, fills the page a shade lighter than its buttons.
QColor TabPageColour(const QWidget* widget, const QPalette& palette) {
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(palette.color(QPalette::Window));
    QPainter painter(&image);
    QStyleOptionTabWidgetFrame option;
    option.rect = image.rect();
    option.palette = palette;
    option.state = QStyle::State_Enabled;
    widget->style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, nullptr);
    painter.end();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// `wanted`, or the least blend of it towards white (dark page) or black (light page) that reads
// at kTextContrast on the window and, for a control on a tab page, on the page as drawn.
QColor LegibleOnPage(const QWidget* widget, const QColor& wanted) {
    const QPalette desktop = Desktop();
    const QColor window = desktop.color(QPalette::Window);
    QColor page = window;
    for (const QWidget* p = widget->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (qobject_cast<const QTabWidget*>(p) != nullptr) {
            page = TabPageColour(widget, desktop);
            break;
        }
    }
    const auto reads = [&](const QColor& colour) {
        return Theme::ContrastRatio(colour, window) >= Theme::kTextContrast &&
               Theme::ContrastRatio(colour, page) >= Theme::kTextContrast;
    };
    if (reads(wanted)) {
        return wanted;
    }
    const QColor towards = Theme::RelativeLuminance(page) < 0.18 ? QColor(Qt::white) : Qt::black;
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = Blend(wanted, towards, step / 20.0);
        if (reads(candidate)) {
            return candidate;
        }
    }
    return towards;
}

} // namespace

namespace Theme {

double RelativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Channel(rgb.red()) + 0.7152 * Channel(rgb.green()) +
           0.0722 * Channel(rgb.blue());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(const QPalette& palette) {
    return RelativeLuminance(palette.color(QPalette::Window)) <
           RelativeLuminance(palette.color(QPalette::WindowText));
}

QColor Legible(const QColor& wanted, const QColor& background, double contrast) {
    if (ContrastRatio(wanted, background) >= contrast) {
        return wanted;
    }
    const QColor towards = RelativeLuminance(background) < 0.18 ? QColor(Qt::white) : Qt::black;
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = Blend(wanted, towards, step / 20.0);
        if (ContrastRatio(candidate, background) >= contrast) {
            return candidate;
        }
    }
    return towards;
}

void Follow(QWidget* widget, std::function<void()> apply) {
    new Follower(widget, std::move(apply));
}

void PaintMessageLabel(QLabel* label) {
    FollowOnce(label, "qz4tThemeMessage", [label] {
        SetColours(label, QPalette::WindowText, LegibleOnPage(label, kMessageGreen),
                   QPalette::Window, QColor());
    });
}

void PaintInstruction(QLabel* label) {
    FollowOnce(label, "qz4tThemeInstruction", [label] {
        SetColours(label, QPalette::WindowText, LegibleOnPage(label, kDarkRed), QPalette::Window,
                   QColor());
    });
}

void PaintFramedInstruction(QLabel* label) {
    label->setAutoFillBackground(true);
    FollowOnce(label, "qz4tThemeFramed", [label] {
        const QPalette desktop = Desktop();
        // A dark theme keeps a box a shade lighter than the page.
        const QColor background = IsDark(desktop)
                                      ? Blend(desktop.color(QPalette::Window), Qt::white, 0.12)
                                      : kInstructionGrey;
        SetColours(label, QPalette::WindowText, Legible(kDarkRed, background), QPalette::Window,
                   background);
    });
}

void PaintFigure(QLabel* label) {
    label->setAutoFillBackground(true);
    FollowOnce(label, "qz4tThemeFigure", [label] {
        const QPalette desktop = Desktop();
        const QColor background =
            IsDark(desktop) ? desktop.color(QPalette::Base) : QColor(Qt::white);
        SetColours(label, QPalette::WindowText, Legible(desktop.color(QPalette::Text), background),
                   QPalette::Window, background);
    });
}

void PaintProgressBar(QWidget* bar) {
    bar->setAutoFillBackground(true);
    FollowOnce(bar, "qz4tThemeProgress", [bar] {
        const QPalette desktop = Desktop();
        const QColor window = desktop.color(QPalette::Window);
        QColor colour = kProgressNavy;
        if (IsDark(desktop)) {
            const QColor highlight = desktop.color(QPalette::Highlight);
            colour = ContrastRatio(highlight, window) >= kGraphicContrast
                         ? highlight
                         : Legible(kProgressNavy, window, kGraphicContrast);
        }
        SetColours(bar, QPalette::WindowText, desktop.color(QPalette::WindowText), QPalette::Window,
                   colour);
    });
}

namespace {

// The control's background in `pink` while `pinkNow` (blended into a dark theme's own), its
// text kept legible on it, both followed when the theme changes.
void PaintPink(QWidget* widget, bool pinkNow, const char* key, const QColor& pink,
               QPalette::ColorRole textRole, QPalette::ColorRole backgroundRole) {
    widget->setProperty("qz4tPink", pinkNow);
    FollowOnce(widget, key, [widget, pink, textRole, backgroundRole] {
        const QPalette desktop = Desktop();
        const QColor ordinary = desktop.color(backgroundRole);
        const QColor background =
            widget->property("qz4tPink").toBool() ? Pink(pink, ordinary) : ordinary;
        SetColours(widget, textRole, Legible(desktop.color(textRole), background), backgroundRole,
                   background);
    });
}

} // namespace

void PaintTargetBox(QLineEdit* box, bool empty) {
    PaintPink(box, empty, "qz4tThemeTarget", kTargetPink, QPalette::Text, QPalette::Base);
}

void PaintStartButton(QPushButton* button, bool pink) {
    PaintPink(button, pink, "qz4tThemeStart", kStoppingPink, QPalette::ButtonText,
              QPalette::Button);
}

} // namespace Theme
