#pragma once
// The main window's own key handling, which sees every key before the focused control
// (and, but for Shift+Alt+J, lets it go on to the control): Enter and Right go on to the next
// control, Left goes back, Up and Down move within a grid column, skipping disabled boxes and
// wrapping round; Shift+Alt+J opens the service password dialog while the link is idle.
// An arrow key that cannot act on a check box or a button shows "Error Number " and a number
// and goes no further (those controls would otherwise move the focus themselves).

#include <QObject>

#include <functional>

class ChannelGrid;
class StatusLine;
class QKeyEvent;
class QLineEdit;
class QWidget;

class KeyNavigation : public QObject {
    Q_OBJECT
public:
    // The numbers shown after "Error Number " when a key cannot act on the focused control
    // (the classic run-time error numbers of these failures):
    static constexpr int kNotAnArrayElement = 343; // Up/Down on a control outside the grid
    static constexpr int kNotAColumn = 91;         // Up/Down on a grid control of no column
    static constexpr int kNoTextSelection = 438;   // Left/Right on a control without text

    // The keys of `window`, its grid and its status line; the service password opens only
    // while `idle` says yes.
    KeyNavigation(QWidget* window, ChannelGrid& grid, StatusLine& status,
                  std::function<bool()> idle, std::function<void()> openServicePassword,
                  QObject* parent = nullptr);
    ~KeyNavigation() override;

    // Queues a Tab (Shift+Tab) keystroke for whatever control has the focus once the current
    // event has been handled.
    void sendTab(bool forward);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* event, QWidget* focused);
    // True when `key` moved the focus from a parity label.
    bool parityMove(int key, QWidget* focused);
    // False when the move failed on a control outside the grid's text columns.
    bool columnMove(QWidget* focused, bool down);
    // Shows the failure; true when the key is to go no further (see handleKey).
    bool fail(int errorNumber, QWidget* focused);

    QWidget* window_;
    ChannelGrid& grid_;
    StatusLine& status_;
    std::function<bool()> idle_;
    std::function<void()> openServicePassword_;
};
