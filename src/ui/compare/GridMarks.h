#pragma once
// The marks of the grid's cells that differ from another configuration: a coloured frame drawn
// over each such control (legible on light and dark themes alike, never changing what the
// control shows) and, for screen readers, an accessible description such as "differs: modem
// has 20". Clearing puts every control's own description back.

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QWidget;

class GridMarks : public QObject {
    Q_OBJECT
public:
    explicit GridMarks(QObject* parent = nullptr);
    ~GridMarks() override;

    // Marks `cell`: a screen reader hears `description`, then the control's own description.
    void mark(QWidget* cell, const QString& description);
    void clear();

    bool empty() const { return marks_.empty(); }
    int count() const { return static_cast<int>(marks_.size()); }
    // Whether `cell` carries a mark.
    bool isMarked(const QWidget* cell) const;

    // The colour of the marks on a control of this palette.
    static QColor MarkColour(const QPalette& palette);

private:
    struct Mark {
        QPointer<QWidget> cell;
        QPointer<QWidget> frame;
        QString ownDescription;
    };
    std::vector<Mark> marks_;
};
