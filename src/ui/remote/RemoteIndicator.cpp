#include "ui/remote/RemoteIndicator.h"

#include "link/engine/LinkEngine.h"
#include "link/history/HistoryStore.h"
#include "ui/base/Accessibility.h"
#include "ui/base/Theme.h"
#include "ui/base/WindowParts.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace {

// Digipeaters 3 and 7 give "system 5, via 3,7, target 20"; with an empty list the "via" part is
// left out.
QString AddressText(const LinkTransfer& transfer) {
    QString text = QStringLiteral("system ") + QString::number(transfer.remoteSystem);
    if (!transfer.digipeaters.empty()) {
        QStringList digis;
        for (const int digi : transfer.digipeaters) {
            digis << QString::number(digi);
        }
        text += QStringLiteral(", via ") + digis.join(QLatin1Char(','));
    }
    return text + QStringLiteral(", target ") + QString::number(transfer.remoteTarget);
}

} // namespace

RemoteIndicator::RemoteIndicator(ModeActions& mode, LinkEngine& engine,
                                 std::array<QPushButton*, 4> buttons, QObject* parent)
    : QObject(parent), mode_(mode), buttons_(buttons) {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // Read before the first follow() call, which may overwrite the descriptions; later the
        // mode text would be mistaken for the button's own.
        ownDescriptions_[i] = buttons_[i]->accessibleDescription();
    }
    const char* names[] = {"RemoteIndicator1", "RemoteIndicator2"};
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        auto* label = new QLabel;
        label->setObjectName(QString::fromLatin1(names[i]));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        // Without this the label would not paint the Window colour set below.
        label->setAutoFillBackground(true);
        label->setMargin(3);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        MarkValueLabel(label, QStringLiteral("Remote mode"));
        // The desktop's own highlight: it stands out, and reads, in light and dark themes.
        Theme::Follow(label, [label] {
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, palette.color(QPalette::Highlight));
            palette.setColor(QPalette::WindowText, palette.color(QPalette::HighlightedText));
            label->setPalette(palette);
        });
        label->setVisible(false);
        labels_[i] = label;
    }
    connect(&mode_, &ModeActions::changed, this, &RemoteIndicator::follow);
    connect(&engine, &LinkEngine::transferEnded, this, [this](const LinkTransfer& transfer) {
        // A local transfer leaves the text of the last remote one in place.
        if (transfer.remote) {
            show(TransferText(transfer));
        }
    });
    // The signal reports changes only, so the starting mode has to be applied by hand.
    follow(mode_.isRemote());
}

QString RemoteIndicator::TransferText(const LinkTransfer& transfer) {
    const bool read = transfer.direction == LinkTransfer::Direction::Read;
    QString text = QString::fromLatin1(kRemoteModeText) + QLatin1Char('\n') +
                   (read ? QStringLiteral("Read from ") : QStringLiteral("Written to ")) +
                   AddressText(transfer);
    if (transfer.outcome != LinkTransfer::Outcome::Complete) {
        text += QStringLiteral(": ") + OutcomeName(transfer.outcome);
    }
    return text;
}

// Switching the mode either way also drops the result of the last transfer.
void RemoteIndicator::follow(bool remote) {
    for (QLabel* label : labels_) {
        if (remote) {
            // Room for the mode and the place reached while a progress frame shares the row
            // (measured when shown: the bold font is not loaded for a label that is not).
            label->setMinimumHeight(4 * label->fontMetrics().lineSpacing() + 2 * label->margin());
        }
        label->setVisible(remote);
    }
    show(QString::fromLatin1(kRemoteModeText));
}

void RemoteIndicator::show(const QString& text) {
    text_ = text;
    // The copy is needed because replace() works in place. The line break becomes a pause for
    // speech: "REMOTE MODE. Read from system 5, target 20".
    const QString spoken = QString(text).replace(QLatin1Char('\n'), QStringLiteral(". "));
    for (QLabel* label : labels_) {
        label->setText(text);
        label->setToolTip(text);
        AnnounceValueLabel(label, spoken);
    }
    // The mode is asked again because a transfer may end after remote mode was switched off; the
    // buttons then keep their own descriptions.
    const bool remote = mode_.isRemote();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const QString& own = ownDescriptions_[i];
        // Built from the stored description each time, so repeated calls do not pile up texts. An
        // own description "Reads the table" becomes "REMOTE MODE; Reads the table", and an empty
        // one leaves no stray separator.
        buttons_[i]->setAccessibleDescription(!remote ? own
                                              : own.isEmpty()
                                                  ? spoken
                                                  : spoken + QStringLiteral("; ") + own);
    }
}
