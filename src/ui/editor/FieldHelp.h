#pragma once
// The help line of the "Basic" and "Advanced" tabs: the control under the mouse explains
// itself there while the pointer moves over it, and so does the control that gets the keyboard
// focus. Each control also carries its help text as its accessible description.

#include "ui/base/WindowParts.h"

#include <QHash>
#include <QObject>
#include <QString>

class ChannelGrid;
class QTabBar;
class QWidget;
class StatusLine;

class FieldHelp : public QObject {
    Q_OBJECT
public:
    // The grid's controls and the buttons of "Basic" and "Advanced".
    // `tabBar` is SSTab1's: the keyboard on it empties the help lines.
    FieldHelp(ChannelGrid& grid, const TabButtons& basicButtons, const TabButtons& advancedButtons,
              QTabBar* tabBar, StatusLine& status, QObject* parent = nullptr);

    // The help text of a control, empty for a control without one.
    QString helpText(const QWidget* control) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Help {
        int tab;
        QString text;
    };
    void add(QWidget* control, int tab, const QString& text);

    QTabBar* tabBar_;
    StatusLine& status_;
    QHash<const QObject*, Help> help_;
};
