#pragma once
// What a screen reader is told beyond a control's name: the value a label shows (a parity
// letter, a counter, a message), what a drawn indicator shows and how far a progress bar has
// come. The one accessibility factory of the utility. A value that Qt keeps only as the Value
// text does not reach a screen reader over the desktop's bus, so a label's and an indicator's
// value is also part of the name. Mark the widget once,
// right after creating it, before anything asks for its accessible interface (the first
// question fixes its kind); its accessible interface then speaks its name and its current value.

class QFrame;
class QWidget;
class QString;
class QLabel;

// The label is called `name`, followed by the text it shows, which is also its value. A
// `pressable` one is a button to a screen reader, pressed by its action as by a click (it emits
// its `clicked` signal).
void MarkValueLabel(QLabel* label, const QString& name, bool pressable = false);
// The label's text has changed to `text`: a screen reader following it hears the new value.
void AnnounceValueLabel(QLabel* label, const QString& text);

// A drawn indicator called `name`, followed by the summary in words SetAccessibleSummary
// gives it (also its value and description).
void MarkSummaryIndicator(QWidget* widget, const QString& name);
void SetAccessibleSummary(QWidget* widget, const QString& summary);

// A value label marked as an alert (a failure on the status line) has the alert role, so that a
// screen reader announces it as one; AnnounceLabel tells the reader that its text changed (the
// name carries the text) and, for an alert, that an alert is showing.
void SetAccessibleAlert(QLabel* label, bool alert);
void AnnounceLabel(QLabel* label);

// The label has the notification role from the start: a screen reader speaks its text each time
// it is shown (Announcer).
void MarkNotification(QLabel* label);

// The frame is a progress bar `name` of 0..maximum steps; SetAccessibleProgress tells it the
// step.
void MarkProgressFrame(QFrame* frame, const QString& name, int maximum);
void SetAccessibleProgress(QFrame* frame, int value);
