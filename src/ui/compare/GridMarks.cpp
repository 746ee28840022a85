/*
 * Puts a coloured frame and a spoken description on grid controls and takes both off again. mark()
 * lays a MarkFrame over the control as its child and remembers the control's own description;
 * clear() deletes the frames and restores those descriptions. The marks hold guarded pointers, so
 * a control may be destroyed while it is marked.
 */
#include "ui/compare/GridMarks.h"

#include "ui/base/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace {

// An orange that reads as "look here" beside the grid's boxes in either theme.
const QColor kMarkOrange{0xE0, 0x60, 0x00};

// The frame drawn over a marked control: it follows the control's size and lets every mouse
// event through to it.
class MarkFrame : public QWidget {
public:
    explicit MarkFrame(QWidget* cell) : QWidget(cell) {
        setObjectName(QStringLiteral("differenceMark"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // As a child the frame uses the control's own coordinates, moves along with it and is
        // deleted with it. Only a change of size needs the event filter.
        setGeometry(cell->rect());
        cell->installEventFilter(this);
        // A child added to a widget that is already visible stays hidden until it is shown.
        show();
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        }
        // The event is only observed; the control still has to handle it.
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QPen pen(GridMarks::MarkColour(parentWidget()->palette()));
        pen.setWidth(3);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        // The 3-pixel pen is centred on the line, so the rectangle is drawn one pixel in. On a 100
        // by 20 control the sides cover pixels 0 to 2 and 97 to 99, and nothing is cut off.
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
};

} // namespace

GridMarks::GridMarks(QObject* parent) : QObject(parent) {}

GridMarks::~GridMarks() {
    clear();
}

QColor GridMarks::MarkColour(const QPalette& palette) {
    return Theme::Legible(kMarkOrange, palette.color(QPalette::Base), Theme::kGraphicContrast);
}

void GridMarks::mark(QWidget* cell, const QString& description) {
    if (cell == nullptr) {
        return;
    }
    const auto told = [&description](const QString& own) {
        return own.isEmpty() ? description : description + QStringLiteral("; ") + own;
    };
    for (Mark& existing : marks_) {
        if (existing.cell == cell) {
            // Built from the stored description, not the current one, so marking a control twice
            // replaces the first text instead of piling up.
            cell->setAccessibleDescription(told(existing.ownDescription));
            return;
        }
    }
    Mark added{cell, new MarkFrame(cell), cell->accessibleDescription()};
    cell->setAccessibleDescription(told(added.ownDescription));
    marks_.push_back(added);
}

void GridMarks::clear() {
    // The list is emptied before the controls are touched, so empty() already holds while they are
    // restored.
    std::vector<Mark> marks;
    marks.swap(marks_);
    for (Mark& mark : marks) {
        delete mark.frame.data();
        if (mark.cell) {
            mark.cell->setAccessibleDescription(mark.ownDescription);
        }
    }
}

bool GridMarks::isMarked(const QWidget* cell) const {
    for (const Mark& mark : marks_) {
        if (mark.cell == cell) {
            return true;
        }
    }
    return false;
}
