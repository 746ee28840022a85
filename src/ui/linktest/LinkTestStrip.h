#pragma once
// A strip of the recent test frames, oldest on the left: a green cell for a frame that came
// back, a red crossed one for a frame lost. A screen reader reads it as a summary ("14 of the last
// 20 frames echoed, 6 lost").

#include <QLabel>
#include <QString>
#include <QWidget>

#include <deque>

// A counter or a figure of the test: a label whose text a screen reader hears as its value,
// under its own accessible name ("Sent frame":  " 12").
class LinkTestFigure : public QLabel {
    Q_OBJECT
public:
    // A screen reader hears `accessibleName` and the figure shown.
    explicit LinkTestFigure(const QString& accessibleName, QWidget* parent = nullptr);
    // The caption, also announced as the new value.
    void setFigure(const QString& text);
    // What the figure is ("Sent frame"), without its value.
    const QString& figureName() const { return name_; }

private:
    QString name_;
};

class LinkTestStrip : public QWidget {
    Q_OBJECT
public:
    // A screen reader hears `accessibleName` and the summary of the frames.
    explicit LinkTestStrip(const QString& accessibleName, QWidget* parent = nullptr);

    void setFrames(const std::deque<bool>& frames);
    const std::deque<bool>& frames() const { return frames_; }
    // What the strip shows, in words (also its accessible value).
    QString summary() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::deque<bool> frames_;
};
