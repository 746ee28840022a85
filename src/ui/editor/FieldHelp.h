#pragma once
// The help line of the "Basic" and "Advanced" tabs: the control under the mouse explains
// itself there while the pointer moves over it, and so does the control that gets the keyboard
// focus. Each control also carries its help text as its accessible description.

#include <QHash>
#include <QObject>
#include <QString>

class Form1;
class QWidget;

class FieldHelp : public QObject {
    Q_OBJECT
public:
    explicit FieldHelp(Form1& form, QObject* parent = nullptr);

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

    Form1& form_;
    QHash<const QObject*, Help> help_;
};
