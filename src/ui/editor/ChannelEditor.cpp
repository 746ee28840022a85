#include "ui/editor/ChannelEditor.h"

#include "ui/app/Form1.h"
#include "ui/app/FormConversion.h"
#include "ui/editor/ChannelCopyPaste.h"
#include "ui/editor/FieldHelp.h"
#include "ui/editor/FieldValidation.h"
#include "ui/editor/FrequencyBoxes.h"
#include "ui/editor/GridFocus.h"
#include "ui/editor/KeyNavigation.h"
#include "ui/editor/ServiceMode.h"

ChannelEditor::ChannelEditor(Form1& form)
    : QObject(&form), focus_(new GridFocus(this)), serviceMode_(new ServiceMode(form, this)),
      validation_(new FieldValidation(
          form.grid(), form.statusLine(), form.ui(), *focus_,
          [mode = serviceMode_] { return mode->IsServiceMode(); }, this)),
      frequency_(new FrequencyBoxes(form.grid(), form.conversion(), form.statusLine(), form.ui(),
                                    *focus_, this)),
      navigation_(new KeyNavigation(
          form, [mode = serviceMode_] { mode->openPasswordDialog(); }, this)),
      copyPaste_(new ChannelCopyPaste(
          form, [focus = focus_] { focus->commitEdit(); }, this)),
      help_(new FieldHelp(form, this)) {
    setObjectName(QStringLiteral("ChannelEditor"));
    // A clamped frequency takes the focus back once the focus change in progress is over.
    form.conversion().setFocusRequest(
        [frequency = frequency_](QLineEdit* box) { frequency->clamped(box); });
    // Whatever takes the grid into the table first checks the box being edited.
    form.conversion().setPendingEditCheck([focus = focus_] { focus->commitEdit(); });
}

ChannelEditor* AttachChannelEditor(Form1& form) {
    return new ChannelEditor(form);
}
