#include "ui/editor/ChannelEditor.h"

#include "ui/base/FormConversion.h"
#include "ui/editor/ChannelCopyPaste.h"
#include "ui/editor/FieldHelp.h"
#include "ui/editor/FieldValidation.h"
#include "ui/editor/FrequencyBoxes.h"
#include "ui/editor/GridFocus.h"
#include "ui/editor/KeyNavigation.h"
#include "ui/editor/ServiceMode.h"

ChannelEditor::ChannelEditor(const Parts& parts, QObject* parent)
    : QObject(parent), focus_(new GridFocus(this)),
      serviceMode_(new ServiceMode(parts.conversion, parts.idle, parts.window, this)),
      validation_(new FieldValidation(
          parts.grid, parts.status, parts.ui, *focus_,
          [mode = serviceMode_] { return mode->IsServiceMode(); }, this)),
      frequency_(
          new FrequencyBoxes(parts.grid, parts.conversion, parts.status, parts.ui, *focus_, this)),
      navigation_(new KeyNavigation(
          parts.window, parts.grid, parts.status, parts.idle,
          [mode = serviceMode_] { mode->openPasswordDialog(); }, this)),
      copyPaste_(new ChannelCopyPaste(
          parts.channelMenu, parts.grid, parts.model, parts.conversion, parts.idle,
          [focus = focus_] { focus->commitEdit(); }, this)),
      help_(new FieldHelp(parts.grid, parts.basicButtons, parts.advancedButtons, parts.tabBar,
                          parts.status, this)) {
    setObjectName(QStringLiteral("ChannelEditor"));
    // A clamped frequency takes the focus back once the focus change in progress is over.
    parts.conversion.setFocusRequest(
        [frequency = frequency_](QLineEdit* box) { frequency->clamped(box); });
    // Whatever takes the grid into the table first commits the edit in progress.
    parts.conversion.setPendingEditCheck([focus = focus_] { focus->commitEdit(); });
    // A box left or committed goes into the table at once.
    focus_->setCommitted(
        [&conversion = parts.conversion](const QLineEdit* box) { conversion.boxChanged(box); });
    parts.conversion.setServiceMode([mode = serviceMode_] { return mode->IsServiceMode(); });
    parts.conversion.setEditingBox([focus = focus_] { return focus->editing(); });
}
