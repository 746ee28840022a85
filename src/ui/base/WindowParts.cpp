/*
 * Carries out the behaviour of the main window's small groups of controls: the link buttons, the
 * progress bars, the local/remote mode, the paste entries and the link test's pages. LinkButtons
 * and ModeActions turn clicks into signals of their own, so a feature connects to those and not to
 * a control. The two of them also keep state between calls, namely where the focus was and which
 * mode was last announced; the other parts work straight on the controls they are given.
 */
#include "ui/base/WindowParts.h"

#include "ui/base/Accessibility.h"
#include "ui/base/Twips.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QFrame>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

LinkButtons::LinkButtons(std::array<QPushButton*, 2> read, std::array<QPushButton*, 2> write,
                         std::function<int()> tabShown, QObject* parent)
    : QObject(parent), read_(read), write_(write), tabShown_(std::move(tabShown)) {
    for (QPushButton* button : read_) {
        connect(button, &QPushButton::clicked, this, &LinkButtons::readPressed);
    }
    for (QPushButton* button : write_) {
        connect(button, &QPushButton::clicked, this, &LinkButtons::writePressed);
    }
}

void LinkButtons::setEnabled(bool enabled) {
    // The focused button is looked up before anything is disabled, because disabling it makes Qt
    // move the focus. Where the focus went can therefore only be read after the loop that
    // disables.
    const std::array<QPushButton*, 4> buttons{read_[0], read_[1], write_[0], write_[1]};
    QWidget* window = read_[0]->window();
    if (!enabled) {
        // A disabled button hands the focus on (to Load Default, say); it takes it back when
        // the buttons come back, unless the user has put it elsewhere in the meantime.
        QWidget* focused = window->focusWidget();
        pressed_ = nullptr;
        for (QPushButton* button : buttons) {
            if (button == focused) {
                pressed_ = button;
            }
        }
    }
    for (QPushButton* button : buttons) {
        button->setEnabled(enabled);
    }
    if (!enabled) {
        handedTo_ = pressed_ ? window->focusWidget() : nullptr;
    } else if (pressed_) {
        // The pointer is moved to a local and cleared first, so one disable gives the focus back
        // at most once.
        QPointer<QPushButton> pressed = pressed_;
        pressed_ = nullptr;
        // Focus returns only if it still sits where the disabling sent it. A button on a tab that
        // is no longer shown is not visible and is left alone.
        if (window->focusWidget() == handedTo_ && pressed->isVisible()) {
            pressed->setFocus(Qt::OtherFocusReason);
        }
    }
}

// On "Link Test" neither button is shown: the focus stays on that tab's page, where the link
// test puts it.
void LinkButtons::focusRead() {
    if (tabShown_() != LinkTestTab) {
        read_[tabShown_() == AdvancedTab ? 1 : 0]->setFocus();
    }
}

void LinkButtons::focusWrite() {
    if (tabShown_() != LinkTestTab) {
        write_[tabShown_() == AdvancedTab ? 1 : 0]->setFocus();
    }
}

void LinkButtonRows::place(const std::array<QWidget*, 2>& widgets) const {
    // Items 0 to 3 of each row are already taken, so the row must be filled before this runs. A
    // second call also inserts at 4, ahead of the widget placed earlier.
    constexpr int kAfterProgressFrame = 4;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i]->insertWidget(kAfterProgressFrame, widgets[i]);
    }
}

ProgressFrames::ProgressFrames(std::array<QFrame*, 2> frames, std::array<QFrame*, 2> bars)
    : frames_(frames), bars_(bars) {}

void ProgressFrames::setProgress(int linkChannel) {
    for (QFrame* bar : bars_) {
        // Channel 1 gives 3000 / 7 - 80 = 348 twips and channel 4 gives 1634, before the division
        // into pixels. Channel 0 gives -80, which the lower bound of one pixel catches.
        const float width =
            static_cast<float>(kFrameTwips) / 7.0f * static_cast<float>(linkChannel) - 80.0f;
        bar->setFixedWidth(std::max(1, static_cast<int>(width) / kTwipsPerPixel));
    }
    for (QFrame* frame : frames_) {
        SetAccessibleProgress(frame, linkChannel);
    }
}

void ProgressFrames::reset() {
    for (QFrame* bar : bars_) {
        bar->setFixedWidth(std::max(1, Twips(kRestTwips)));
    }
    for (QFrame* frame : frames_) {
        SetAccessibleProgress(frame, 0);
    }
}

void ProgressFrames::setShown(bool shown) {
    for (QFrame* frame : frames_) {
        frame->setVisible(shown);
    }
}

int ProgressFrames::widthTwips() const {
    // Worked back from whole pixels, so the result is a multiple of kTwipsPerPixel and can differ
    // from the twips setProgress calculated.
    return bars_[0]->width() * kTwipsPerPixel;
}

ModeActions::ModeActions(QAction* local, QAction* remote, QObject* parent)
    : QObject(parent), local_(local), remote_(remote) {
    local_->setCheckable(true);
    remote_->setCheckable(true);
    // One of the two, shown as radio items.
    auto* group = new QActionGroup(this);
    group->addAction(local_);
    group->addAction(remote_);
    connect(local_, &QAction::triggered, this, &ModeActions::selectLocal);
    connect(remote_, &QAction::triggered, this, &ModeActions::selectRemote);
}

bool ModeActions::isRemote() const {
    return remote_->isChecked();
}

void ModeActions::selectLocal() {
    // setChecked does not emit `triggered`, so this does not call itself again. The mode is
    // announced by follow(), and only when it really changed.
    local_->setChecked(true);
    remote_->setChecked(false);
    follow();
}

void ModeActions::selectRemote() {
    remote_->setChecked(true);
    local_->setChecked(false);
    follow();
}

// A menu click has ticked its entry before `triggered` arrives: the mode is compared with the
// one last announced, not with the tick.
void ModeActions::follow() {
    const bool remote = isRemote();
    if (remote != announced_) {
        // Stored before the signal goes out, so a slot that selects a mode is compared with the
        // new value.
        announced_ = remote;
        emit changed(remote);
    }
}

void ChannelMenu::disablePaste() const {
    paste->setEnabled(false);
    pasteToAll->setEnabled(false);
}

LinkTestStep LinkTestTabs::shown() const {
    // The page index of the steps means something only while their own tab is in front.
    if (tabs->currentIndex() != LinkTestTab) {
        return LinkTestStep::None;
    }
    return LinkTestStepOfPage(steps->currentIndex());
}
