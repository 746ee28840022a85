/*
 * Recolours single widgets so that a handful of fixed colours stay readable on whatever palette
 * the desktop has. The Paint functions hand a lambda to FollowOnce, some of them through
 * PaintPink; it runs at once and, on the first call for that widget, a Follower stays behind to
 * run it again on palette, style or parent changes. The lambda reads the application's palette,
 * picks colours by contrast ratio and writes them with SetColours. What must outlast a call sits
 * in the widget's dynamic properties: a mark that a painter is installed, and the pink flag, which
 * has to be set before the lambda runs.
 */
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

// An sRGB channel's linear value, c / 12.92 up to c = 0.04045 and ((c + 0.055) / 1.055)^2.4
// above, for each of its 256 values (c = value / 255) as std::pow gives them: a table, so that
// judging the colours at start does not bring libm's pow and its tables into memory.
// clang-format off
constexpr double kLinearChannel[256] = {
    0.0, 0.0003035269835488375, 0.000607053967097675, 0.0009105809506465125, 0.00121410793419535,
    0.0015176349177441874, 0.001821161901293025, 0.0021246888848418626, 0.0024282158683907,
    0.0027317428519395373, 0.003035269835488375, 0.003346535763899161, 0.003676507324047436,
    0.004024717018496307, 0.004391442037410293, 0.004776953480693729, 0.005181516702338386,
    0.005605391624202723, 0.006048833022857054, 0.006512090792594475, 0.006995410187265387,
    0.007499032043226175, 0.008023192985384994, 0.008568125618069307, 0.009134058702220787,
    0.00972121732023785, 0.010329823029626936, 0.010960094006488246, 0.011612245179743885,
    0.012286488356915872, 0.012983032342173012, 0.013702083047289686, 0.014443843596092545,
    0.01520851442291271, 0.01599629336550963, 0.016807375752887384, 0.017641954488384078,
    0.018500220128379697, 0.019382360956935723, 0.0202885630566524, 0.021219010376003555,
    0.02217388479338738, 0.02315336617811041, 0.024157632448504756, 0.02518685962736163,
    0.026241221894849898, 0.027320891639074894, 0.028426039504420793, 0.0295568344378088,
    0.030713443732993635, 0.03189603307301153, 0.033104766570885055, 0.03433980680868217,
    0.03560131487502034, 0.03688945040110004, 0.0382043715953465, 0.03954623527673284,
    0.04091519690685319, 0.042311410620809675, 0.043735029256973465, 0.04518620438567554,
    0.046665086336880095, 0.04817182422688942, 0.04970656598412723, 0.05126945837404324,
    0.052860647023180246, 0.05448027644244237, 0.05612849004960009, 0.05780543019106723,
    0.0595112381629812, 0.06124605423161761, 0.06301001765316767, 0.06480326669290577,
    0.06662593864377289, 0.06847816984440017, 0.07036009569659588, 0.07227185068231748,
    0.07421356838014963, 0.07618538148130785, 0.07818742180518633, 0.08021982031446832,
    0.0822827071298148, 0.08437621154414882, 0.08650046203654976, 0.08865558628577294,
    0.09084171118340768, 0.09305896284668745, 0.0953074666309647, 0.09758734714186246,
    0.09989872824711389, 0.10224173308810132, 0.10461648409110419, 0.10702310297826761,
    0.10946171077829933, 0.1119324278369056, 0.11443537382697373, 0.11697066775851084,
    0.11953842798834562, 0.12213877222960187, 0.12477181756095049, 0.12743768043564743,
    0.1301364766903643, 0.13286832155381798, 0.13563332965520566, 0.13843161503245183,
    0.14126329114027164, 0.14412847085805777, 0.14702726649759498, 0.14995978981060856,
    0.15292615199615017, 0.1559264637078274, 0.1589608350608804, 0.162029375639111,
    0.1651321945016676, 0.16826940018969075, 0.1714411007328226, 0.17464740365558504,
    0.17788841598362912, 0.18116424424986022, 0.184474994500441, 0.18782077230067787,
    0.19120168274079138, 0.1946178304415758, 0.19806931955994886, 0.20155625379439707,
    0.20507873639031693, 0.20863687014525575, 0.21223075741405523, 0.21586050011389926,
    0.2195261997292692, 0.2232279573168085, 0.22696587351009836, 0.23074004852434915,
    0.23455058216100522, 0.238397573812271, 0.24228112246555486, 0.24620132670783548,
    0.25015828472995344, 0.25415209433082675, 0.2581828529215958, 0.26225065752969623,
    0.26635560480286247, 0.2704977910130658, 0.27467731206038465, 0.2788942634768104,
    0.2831487404299921, 0.2874408377269175, 0.29177064981753587, 0.2961382707983211,
    0.3005437944157765, 0.3049873140698863, 0.30946892281750854, 0.31398871337571754,
    0.31854677812509186, 0.32314320911295075, 0.3277780980565422, 0.33245153634617935,
    0.33716361504833037, 0.3419144249086609, 0.3467040563550296, 0.35153259950043936,
    0.3564001441459435, 0.3613067797835095, 0.3662525955988395, 0.3712376804741491,
    0.3762621229909065, 0.38132601143253014, 0.386429433787049, 0.39157247774972326,
    0.39675523072562685, 0.4019777798321958, 0.4072402119017367, 0.41254261348390375,
    0.4178850708481375, 0.4232676699860717, 0.4286904966139066, 0.43415363617474895,
    0.4396571738409188, 0.44520119451622786, 0.45078578283822346, 0.45641102318040466,
    0.4620769996544071, 0.467783796112159, 0.47353149614800955, 0.4793201831008268,
    0.4851499400560704, 0.4910208498478356, 0.4969329950608704, 0.5028864580325687,
    0.5088813208549338, 0.5149176653765214, 0.5209955732043543, 0.5271151257058131,
    0.5332764040105052, 0.5394794890121072, 0.5457244613701866, 0.5520114015120001,
    0.5583403896342679, 0.5647115057049292, 0.5711248294648731, 0.5775804404296506,
    0.5840784178911641, 0.5906188409193369, 0.5972017883637634, 0.6038273388553378,
    0.6104955708078648, 0.6172065624196511, 0.6239603916750761, 0.6307571363461468,
    0.6375968739940326, 0.6444796819705821, 0.6514056374198242, 0.6583748172794485,
    0.665387298282272, 0.6724431569576875, 0.6795424696330938, 0.6866853124353135,
    0.6938717612919899, 0.7011018919329731, 0.7083757798916868, 0.7156935005064807,
    0.7230551289219693, 0.7304607400903537, 0.7379104087727308, 0.7454042095403874,
    0.7529422167760779, 0.7605245046752924, 0.768151147247507, 0.7758222183174236,
    0.7835377915261935, 0.7912979403326302, 0.799102738014409, 0.8069522576692516,
    0.8148465722161012, 0.8227857543962835, 0.8307698767746546, 0.83879901174074,
    0.846873231509858, 0.8549926081242338, 0.8631572134541023, 0.8713671191987972,
    0.8796223968878317, 0.8879231178819663, 0.8962693533742664, 0.9046611743911496,
    0.9130986517934192, 0.9215818562772946, 0.9301108583754237, 0.938685728457888,
    0.9473065367331999, 0.9559733532492861, 0.9646862478944651, 0.9734452903984125,
    0.9822505503331171, 0.9911020971138298, 1.0,
};
// clang-format on

double Channel(int value) {
    // The clamp keeps the index within the table's 256 entries whatever the caller passes.
    return kLinearChannel[std::clamp(value, 0, 255)];
}

// A share of 0 gives `from` and 1 gives `to`. Alpha is not carried over, so the result is opaque.
QColor Blend(const QColor& from, const QColor& to, double share) {
    const auto mix = [share](int a, int b) {
        // Rounds to the nearest step instead of cutting off: 128 towards 255 at 0.05 is 134.35 and
        // gives 134, 0 towards 255 is 12.75 and gives 13.
        return static_cast<int>(std::lround(a + (b - a) * share));
    };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

// The palette the colours are judged against: the desktop's, as it is now.
QPalette Desktop() {
    // Taken from the application and not from the widget, whose own palette already holds the
    // colours set here; judging against those would feed each run its own last result.
    return QApplication::palette();
}

// Runs its function again when the palette or style changes: the application's palette
// reaches a control as a change of its own palette, passed down from its window. The change
// the function itself makes does not bring it back.
class Follower : public QObject {
public:
    // The widget is the parent, so the follower is deleted along with it. The first run happens
    // inside the constructor, so the widget has its colours as soon as the follower exists.
    Follower(QWidget* widget, std::function<void()> apply)
        : QObject(widget), apply_(std::move(apply)) {
        widget->installEventFilter(this);
        run();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        // ParentChange counts because LegibleOnPage looks at the widget's ancestors: a label made
        // first and put on a tab page later has a different surface under it.
        if (type == QEvent::PaletteChange || type == QEvent::ApplicationPaletteChange ||
            type == QEvent::StyleChange || type == QEvent::ThemeChange ||
            type == QEvent::ParentChange) {
            run();
        }
        // The event is only observed; returning false lets the widget handle it as usual.
        return false;
    }

private:
    void run() {
        // setPalette sends the widget a PaletteChange before it returns, and that comes back
        // through eventFilter into this method. Without the flag, apply_ would be entered again
        // from within itself.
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
    // An unset property reads as false, so the first call goes on to install a follower. Later
    // calls paint once with the function just given, while the follower keeps the one from the
    // first call; anything that varies between calls must therefore be read from the widget, not
    // captured.
    if (widget->property(key).toBool()) {
        paint();
        return;
    }
    widget->setProperty(key, true);
    Theme::Follow(widget, paint);
}

// Starts from the widget's current palette, so roles not named here keep their colours. The
// Disabled group is left out, and a disabled control goes on looking disabled.
void SetColours(QWidget* widget, QPalette::ColorRole textRole, const QColor& text,
                QPalette::ColorRole backgroundRole, const QColor& background) {
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, textRole, text);
        // An invalid colour, as the plain labels pass, means the background role is left alone.
        if (background.isValid()) {
            palette.setColor(group, backgroundRole, background);
        }
    }
    widget->setPalette(palette);
}

// The pink of an empty box or a pending stop: itself in a light theme; in a dark one a dark
// rose that still tells the box apart from the others.
QColor Pink(const QColor& pink, const QColor& ordinary) {
    // With a dark box of (40, 40, 40), kTargetPink (255, 198, 198) at a share of 0.35 becomes
    // (115, 95, 95).
    return Theme::IsDark(Desktop()) ? Blend(ordinary, pink, 0.35) : pink;
}

// What the style draws under the controls of a tab page. Not the window's colour: Fusion, for
// one, fills the page a shade lighter than its buttons.
QColor TabPageColour(const QWidget* widget, const QPalette& palette) {
    QImage image(24, 24, QImage::Format_RGB32);
    // Filled with the window's colour first, so a style that paints nothing inside the frame
    // yields that colour and not uninitialised pixels.
    image.fill(palette.color(QPalette::Window));
    QPainter painter(&image);
    QStyleOptionTabWidgetFrame option;
    option.rect = image.rect();
    option.palette = palette;
    option.state = QStyle::State_Enabled;
    widget->style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, nullptr);
    painter.end();
    // The middle pixel, (12, 12), is well away from the edges, where the frame's lines run.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// `wanted`, or the least blend of it towards white (dark page) or black (light page) that reads
// at kTextContrast on the window and, for a control on a tab page, on the page as drawn.
QColor LegibleOnPage(const QWidget* widget, const QColor& wanted) {
    const QPalette desktop = Desktop();
    const QColor window = desktop.color(QPalette::Window);
    QColor page = window;
    // The walk starts at the parent and stops at the nearest enclosing tab widget. Without one,
    // `page` stays equal to the window's colour and both tests in `reads` are the same.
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
    // The direction is chosen from the page, the surface directly under the control; the
    // candidates must still pass against the window too.
    const QColor towards = Theme::RelativeLuminance(page) < 0.18 ? QColor(Qt::white) : Qt::black;
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = Blend(wanted, towards, step / 20.0);
        if (reads(candidate)) {
            return candidate;
        }
    }
    // Step 20 already tries pure white or black, so this is reached only if even that fails on one
    // of the two surfaces.
    return towards;
}

} // namespace

namespace Theme {

// Converts first, as the colour may be held in another form such as HSV. The weights add up to 1,
// so white gives 1; alpha plays no part. kMessageGreen, with a green of 100, gives 0.7152 *
// 0.1274, about 0.091.
double RelativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Channel(rgb.red()) + 0.7152 * Channel(rgb.green()) +
           0.0722 * Channel(rgb.blue());
}

// The order of the arguments does not matter. The 0.05 terms keep the divisor above zero: black
// and white give 1.05 / 0.05 = 21, two equal colours give 1.
double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Compares the two colours with each other instead of a fixed limit; equal luminances count as
// light.
bool IsDark(const QPalette& palette) {
    return RelativeLuminance(palette.color(QPalette::Window)) <
           RelativeLuminance(palette.color(QPalette::WindowText));
}

QColor Legible(const QColor& wanted, const QColor& background, double contrast) {
    if (ContrastRatio(wanted, background) >= contrast) {
        return wanted;
    }
    // Near a luminance of 0.18 white and black contrast about equally, 1.05 / 0.23 = 4.57 against
    // 0.23 / 0.05 = 4.6. The end picked here therefore reaches the default 4.5 on any background.
    const QColor towards = RelativeLuminance(background) < 0.18 ? QColor(Qt::white) : Qt::black;
    // Steps of 5% keep as much of the hue as possible. kDarkRed on black starts at about 1.9; step
    // 7 gets to about 4.3, and step 8, (179, 102, 102), to about 5.0 and is returned.
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = Blend(wanted, towards, step / 20.0);
        if (ContrastRatio(candidate, background) >= contrast) {
            return candidate;
        }
    }
    // Only a `contrast` that white or black itself cannot reach leads here; the caller then gets
    // the nearest thing to it.
    return towards;
}

// The bare `new` is owned by the widget through the parent link. `apply` has run once by the time
// this returns, and a second call adds a second follower, which is why the painters go through
// FollowOnce.
void Follow(QWidget* widget, std::function<void()> apply) {
    new Follower(widget, std::move(apply));
}

// Sets no background, so the text is judged against the surfaces behind the label.
void PaintMessageLabel(QLabel* label) {
    FollowOnce(label, "qz4tThemeMessage", [label] {
        SetColours(label, QPalette::WindowText, LegibleOnPage(label, kMessageGreen),
                   QPalette::Window, QColor());
    });
}

// Even on a black window kDarkRed has a ratio of only about 1.9, so dark themes get a lightened
// red.
void PaintInstruction(QLabel* label) {
    FollowOnce(label, "qz4tThemeInstruction", [label] {
        SetColours(label, QPalette::WindowText, LegibleOnPage(label, kDarkRed), QPalette::Window,
                   QColor());
    });
}

void PaintFramedInstruction(QLabel* label) {
    // A child label does not fill its own background unless told to; without this the Window
    // colour set below would not show.
    label->setAutoFillBackground(true);
    FollowOnce(label, "qz4tThemeFramed", [label] {
        const QPalette desktop = Desktop();
        // A dark theme keeps a box a shade lighter than the page.
        const QColor background = IsDark(desktop)
                                      ? Blend(desktop.color(QPalette::Window), Qt::white, 0.12)
                                      : kInstructionGrey;
        // The box covers the page, so its own background is the only surface to judge against. On
        // kInstructionGrey the ratio is about 8.3, and a light theme gets kDarkRed unchanged.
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
        // The palette's Text colour is meant for its Base, but a light theme gets fixed white
        // here, hence the check. It goes into WindowText because that is the role a label draws
        // its text with.
        SetColours(label, QPalette::WindowText, Legible(desktop.color(QPalette::Text), background),
                   QPalette::Window, background);
    });
}

// The bar is a plain widget whose filled background is the visible colour, so the navy or its
// substitute goes into the Window role.
void PaintProgressBar(QWidget* bar) {
    bar->setAutoFillBackground(true);
    FollowOnce(bar, "qz4tThemeProgress", [bar] {
        const QPalette desktop = Desktop();
        const QColor window = desktop.color(QPalette::Window);
        QColor colour = kProgressNavy;
        if (IsDark(desktop)) {
            const QColor highlight = desktop.color(QPalette::Highlight);
            // Navy on black gives only 0.066 / 0.05, about 1.3, so a dark theme prefers its own
            // highlight. If that falls short of kGraphicContrast as well, navy is lightened until
            // it passes.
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
    // Must come before FollowOnce, whose lambda reads it. Kept as a property and not captured, so
    // that a later theme change, handled by the lambda from the first call, sees the latest state.
    widget->setProperty("qz4tPink", pinkNow);
    FollowOnce(widget, key, [widget, pink, textRole, backgroundRole] {
        const QPalette desktop = Desktop();
        const QColor ordinary = desktop.color(backgroundRole);
        // When the flag is off the desktop's own colour is written explicitly, which is what takes
        // an earlier pink away again.
        const QColor background =
            widget->property("qz4tPink").toBool() ? Pink(pink, ordinary) : ordinary;
        SetColours(widget, textRole, Legible(desktop.color(textRole), background), backgroundRole,
                   background);
    });
}

} // namespace

// Theme changes are followed, but the box's text is not watched: the caller has to call this again
// whenever `empty` changes. Text and Base are the roles a line edit draws with.
void PaintTargetBox(QLineEdit* box, bool empty) {
    PaintPink(box, empty, "qz4tThemeTarget", kTargetPink, QPalette::Text, QPalette::Base);
}

// As with the target box, call it again each time the pending state changes; a button uses its own
// pair of roles.
void PaintStartButton(QPushButton* button, bool pink) {
    PaintPink(button, pink, "qz4tThemeStart", kStoppingPink, QPalette::ButtonText,
              QPalette::Button);
}

} // namespace Theme
