#pragma once
// Copy and paste of whole channels from the row labels' pop-up menu (`edit`) on either tab.
// The right button's press first runs the check of the focused box; its release opens the
// menu for the channel of the label. Copy takes the grid into the table and keeps fields
// 2..26 of the channel; Paste and Paste to all channels also take the grid into the table
// first (so that no grid edit is replaced by older table values), write the kept fields and
// refill the grid from the table. The Menu key and Shift+F10 open the same menu for the row of
// the focused control.

#include "core/model/ChannelTable.h"
#include "ui/base/ChannelGrid.h"
#include "ui/base/WindowParts.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class ChannelGrid;
class FormConversion;
class QPoint;
class QWidget;

class ChannelCopyPaste : public QObject {
    Q_OBJECT
public:
    // The menu `menu` over the rows of `grid`; Paste and Paste to all channels do nothing
    // while `idle` says no.
    ChannelCopyPaste(const ChannelMenu& menu, ChannelGrid& grid, qz4t::ModelState& model,
                     FormConversion& conversion, IdleTest idle,
                     std::function<void()> checkFocusedBox, QObject* parent = nullptr);

    // MenuChannel: the channel whose row label was last right-clicked.
    int MenuChannel() const { return menuChannel_; }
    // ChannelClipboard: fields 1..28 of one channel, slot f - 1 for field f; Copy fills
    // fields 2..26.
    const std::array<std::uint8_t, qz4t::kFieldCount>& ChannelClipboard() const {
        return clipboard_;
    }

    void Copy();
    void Paste();
    void PasteToAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row labels' menu and the keyboard's on the controls of one page.
    void watchPage(const LabelColumn& labels, const std::vector<QWidget*>& stops);
    void openForKeyboard(int channel, QWidget* control);
    void labelPressed(Qt::MouseButton button);
    void labelReleased(Qt::MouseButton button, int channel, const QPoint& globalPos);
    void pasteInto(int channel);

    ChannelMenu menu_;
    ChannelGrid& grid_;
    qz4t::ModelState& model_;
    FormConversion& conversion_;
    IdleTest idle_;
    std::function<void()> checkFocusedBox_;
    int menuChannel_ = 0;
    std::array<std::uint8_t, qz4t::kFieldCount> clipboard_{};
};
