/*
 * Passes standard icons on to the base style, but answers for the two tool bar extension buttons
 * with an icon that is not loaded yet. That icon holds an engine with a function that asks the
 * base style; drawing, measuring and the null test go through one accessor, which runs the
 * function at first use and keeps its result. Installing the style makes it the application's.
 */
#include "ui/shell/LightStartStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleOption>

#include <functional>
#include <optional>

namespace {

// An icon made by `make` when it is first drawn, measured or asked for its sizes.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& icon() {
        // The optional, not the icon's own emptiness, tells whether the work was done: an empty
        // icon is kept too, and make_ is not run again for it.
        if (!icon_) {
            icon_ = make_();
        }
        return *icon_;
    }

    std::function<QIcon()> make_;
    std::optional<QIcon> icon_;
};

} // namespace

LightStartStyle::LightStartStyle() = default;

QIcon LightStartStyle::standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                                    const QWidget* widget) const {
    if (pixmap != SP_ToolBarHorizontalExtensionButton &&
        pixmap != SP_ToolBarVerticalExtensionButton) {
        return QProxyStyle::standardIcon(pixmap, option, widget);
    }
    // The option lives only as long as this call: a copy goes with the icon.
    std::optional<QStyleOption> saved;
    if (option) {
        saved = *option;
    }
    // The icon can outlive both the style and the widget, so they are held by pointers that turn
    // null when the object goes. Without the base style the icon comes out empty.
    QPointer<QStyle> base(baseStyle());
    QPointer<const QWidget> owner(widget);
    return QIcon(new DeferredIconEngine([base, owner, pixmap, saved] {
        if (!base) {
            return QIcon();
        }
        return base->standardIcon(pixmap, saved ? &*saved : nullptr, owner.data());
    }));
}

void LightStartStyle::Install() {
    QApplication::setStyle(new LightStartStyle);
}
