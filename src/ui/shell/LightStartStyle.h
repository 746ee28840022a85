#pragma once
// The desktop's own style, with one difference in when it loads an icon: the icon of the menu
// bar's overflow button (shown only when the menus do not fit the bar) is read when the button
// is first drawn, not when the menu bar is made. Qt reads that icon by detecting its format,
// which loads every image-format plugin (with Qt SVG and libjpeg) just to ask them; the
// window's start should not pay for an icon it does not show.

#include <QProxyStyle>

class LightStartStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Made on the style the application would have had (the desktop's, or -style's).
    LightStartStyle();

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Sets it as the application's style (before any window is made).
    static void Install();
};
