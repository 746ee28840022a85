/*
 * Turns message texts into labels with an icon and a spoken form, and takes them down again after
 * a countdown. The kind of a message is worked out from its text alone, so callers pass no
 * severity. A placed text goes through one routine that marks the label, shows it, announces it
 * and restarts the countdown. The three message labels share one timer and one counter: a new
 * message on one label also prolongs the others, and expiry clears them together.
 */
#include "ui/base/StatusLine.h"

#include "core/link/LinkFrames.h"
#include "core/remote/RemoteFrames.h"
#include "ui/base/Accessibility.h"
#include "ui/base/Announcer.h"
#include "ui/base/ClickableLabel.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

namespace {

constexpr const char* kKindProperty = "qz4tMessageKind";
constexpr int kIconSize = 20;
constexpr int kIconGap = 8;

// The length is passed on because a string_view need not end in a null character.
QString TextOf(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The names a screen reader puts before the message: a failure is called an error.
QString AccessibleNameOf(StatusLine::MessageKind kind) {
    return kind == StatusLine::MessageKind::Failure ? QStringLiteral("Error")
                                                    : QStringLiteral("Message");
}

} // namespace

// The message labels need their object names before this runs, since each icon's name is derived
// from its label's and iconOf looks it up by that name. The tabs should already sit in their
// window, because window() is asked for here once.
StatusLine::StatusLine(QTabWidget* tabs, std::array<ClickableLabel*, 3> errMsg,
                       std::array<QLabel*, 3> info, QObject* parent)
    : QObject(parent), tabs_(tabs), errMsg_(errMsg), info_(info), timer2_(new QTimer(this)),
      announcer_(new Announcer(tabs->window())) {
    timer2_->setObjectName(QStringLiteral("Timer2"));
    connect(timer2_, &QTimer::timeout, this, &StatusLine::tick);
    for (int i = 0; i < 3; ++i) {
        ClickableLabel* label = errMsg_[i];
        auto* icon = new QLabel(label);
        icon->setObjectName(label->objectName() + QStringLiteral("Icon"));
        icon->setFixedSize(kIconSize, kIconSize);
        // A click on the icon falls through to the label, so it counts as a click on the message.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->hide();
        label->installEventFilter(this);
        // The icon must exist by now, because setMessage looks it up and changes it.
        setMessage(label, QString());
        label->hide();
        connect(label, &ClickableLabel::clicked, this, [this, i] { clickErrMsg(i); });
    }
}

StatusLine::MessageKind StatusLine::KindOf(const QString& text) {
    using namespace qz4t;
    if (text.isEmpty()) {
        return MessageKind::None;
    }
    // These texts are compared whole: one extra character makes the message a failure.
    for (const std::string_view success :
         {LinkText::AllRead, LinkText::AllWritten, RemoteText::AllRead, RemoteText::AllWritten}) {
        if (text == TextOf(success)) {
            return MessageKind::Success;
        }
    }
    for (const std::string_view wait :
         {LinkText::ReadingInProgress, LinkText::WritingInProgress, RemoteText::ReadingInProgress,
          RemoteText::WritingInProgress}) {
        if (text == TextOf(wait)) {
            return MessageKind::Progress;
        }
    }
    // A compare of the grid has done what was asked, whatever it found.
    if (text.startsWith(QLatin1String("Compared with "))) {
        return MessageKind::Success;
    }
    // A remote exchange given up by the user (Escape) is the user's own doing.
    if (text == QLatin1String("Remote read cancelled") ||
        text == QLatin1String("Remote write cancelled")) {
        return MessageKind::Progress;
    }
    // Anything not recognised above counts as a failure, so a new result or wait text must be
    // added here or it gets the error icon and is spoken as an error.
    return MessageKind::Failure;
}

StatusLine::MessageKind StatusLine::kindShown(const QLabel* errMsg) {
    // A label without the property yields 0, which is MessageKind::None.
    return static_cast<MessageKind>(errMsg->property(kKindProperty).toInt());
}

QLabel* StatusLine::iconOf(const QLabel* errMsg) {
    return errMsg->findChild<QLabel*>(errMsg->objectName() + QStringLiteral("Icon"),
                                      Qt::FindDirectChildrenOnly);
}

bool StatusLine::setMessage(ClickableLabel* label, const QString& text) {
    // The same wait placed again for every channel is not announced again.
    const bool changed = text != label->text() || label->isHidden();
    label->setText(text);
    const MessageKind kind = KindOf(text);
    label->setProperty(kKindProperty, static_cast<int>(kind));
    label->setAccessibleName(AccessibleNameOf(kind));
    QLabel* icon = iconOf(label);
    // SP_CustomBase stands for "no icon" here; waits and empty texts keep it.
    QStyle::StandardPixmap pixmap = QStyle::SP_CustomBase;
    if (kind == MessageKind::Failure) {
        pixmap = QStyle::SP_MessageBoxCritical;
        icon->setAccessibleName(QStringLiteral("Error"));
    } else if (kind == MessageKind::Success) {
        pixmap = QStyle::SP_DialogApplyButton;
        icon->setAccessibleName(QStringLiteral("Done"));
    }
    if (pixmap == QStyle::SP_CustomBase) {
        icon->setAccessibleName(QStringLiteral("Message"));
        icon->clear();
        icon->hide();
    } else {
        icon->setPixmap(label->style()->standardIcon(pixmap, nullptr, label).pixmap(kIconSize));
        placeIcon(label);
        icon->show();
    }
    return changed;
}

void StatusLine::placeIcon(QLabel* label) {
    QLabel* icon = iconOf(label);
    const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
    // The sum assumes centred text. With a label 400 wide and a text of 200, the text starts at
    // 100 and the icon at 100 - 20 - 8 = 72. A long text would push the icon past the left edge,
    // so it stops at 4.
    const int x = std::max(4, (label->width() - textWidth) / 2 - kIconSize - kIconGap);
    icon->move(x, (label->height() - kIconSize) / 2);
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event) {
    // The icon's place depends on the label's size, which can change after the message was set.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        placeIcon(static_cast<QLabel*>(watched));
    }
    return QObject::eventFilter(watched, event);
}

void StatusLine::restartCountdown() {
    // start() also puts the interval back to kTickMs, so a longer period set by setTickInterval
    // lasts only until the next restart and has to be set after the message.
    timer2_->start(kTickMs);
    countdown_ = kCountdownStart;
}

QString StatusLine::Spoken(const QString& text) {
    return KindOf(text) == MessageKind::Failure ? QStringLiteral("Error, ") + text : text;
}

bool StatusLine::place(ClickableLabel* label, const QString& text, bool announce) {
    const bool changed = setMessage(label, text);
    if (text.isEmpty()) {
        // An empty message label is hidden, so that it does not cover the help line; the
        // timer goes on as it was.
        label->hide();
        return false;
    }
    label->show();
    // A result or a failure placed again is news again (Read pressed twice, say).
    if (announce &&
        (changed || KindOf(text) == MessageKind::Failure || KindOf(text) == MessageKind::Success)) {
        announcer_->announce(Spoken(text));
    }
    restartCountdown();
    return true;
}

void StatusLine::setErrMsg1(const QString& text) {
    // An empty text clears the first label only; copies on the other tabs stay until they expire
    // or are replaced.
    if (!place(errMsg_[0], text, true)) {
        return;
    }
    // The copy on the tab shown is the same message: it is not announced again.
    const int tab = tabs_->currentIndex();
    if (tab == 1) {
        place(errMsg_[1], text, false);
    } else if (tab == 2) {
        // The countdown was already restarted when the first label was placed, so the copy needs
        // only its text and icon.
        setMessage(errMsg_[2], text);
        errMsg_[2]->show();
    }
}

void StatusLine::setErrMsg2(const QString& text) {
    place(errMsg_[1], text, true);
}

QString StatusLine::errMsg1() const {
    return errMsg_[0]->text();
}
QString StatusLine::errMsg2() const {
    return errMsg_[1]->text();
}
QString StatusLine::errMsg3() const {
    return errMsg_[2]->text();
}

void StatusLine::setInfo(int tab, const QString& text) {
    // An index outside 0..2 is ignored, including the -1 that tabShown gives when there is no
    // current tab.
    if (tab >= 0 && tab < 3) {
        info_[static_cast<std::size_t>(tab)]->setText(text);
    }
}

void StatusLine::clearInfo() {
    for (QLabel* label : info_) {
        label->clear();
    }
}

void StatusLine::setTickInterval(int ms) {
    timer2_->setInterval(ms);
}

void StatusLine::tick() {
    // From 14, fourteen ticks bring the counter to 0 and the fifteenth clears the labels: 15 x 300
    // ms = 4.5 s, or 30 s at a 2000 ms interval.
    if (countdown_ >= 1) {
        --countdown_;
        return;
    }
    timer2_->stop();
    for (ClickableLabel* label : errMsg_) {
        setMessage(label, QString());
        label->hide();
    }
}

void StatusLine::clickErrMsg(int index) {
    ClickableLabel* label = errMsg_[static_cast<std::size_t>(index)];
    // The first two labels are dismissed by a click. The timer keeps running for whatever the
    // other labels still show.
    if (index < 2) {
        setMessage(label, QString());
        label->hide();
        return;
    }
    // The link-test tab's message stays up for another full period when clicked.
    if (!label->text().isEmpty()) {
        label->show();
        restartCountdown();
    }
}

int StatusLine::tabShown() const {
    return tabs_->currentIndex();
}
