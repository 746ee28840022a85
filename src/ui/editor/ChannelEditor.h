#pragma once
// The channel table editor attached to the main window: field validation, keyboard
// navigation, frequency entry and stepping, copy and paste of channels, field help texts
// and service mode. (The option rules between a channel's check boxes are separate.)

#include <QObject>

class ChannelCopyPaste;
class FieldHelp;
class FieldValidation;
class Form1;
class FrequencyBoxes;
class GridFocus;
class KeyNavigation;
class ServiceMode;

class ChannelEditor : public QObject {
    Q_OBJECT
public:
    // Parented to the window; attach before the window's load fills the grid.
    explicit ChannelEditor(Form1& form);

    GridFocus& focus() const { return *focus_; }
    ServiceMode& serviceMode() const { return *serviceMode_; }
    FieldValidation& validation() const { return *validation_; }
    FrequencyBoxes& frequency() const { return *frequency_; }
    KeyNavigation& navigation() const { return *navigation_; }
    ChannelCopyPaste& copyPaste() const { return *copyPaste_; }
    FieldHelp& help() const { return *help_; }

private:
    GridFocus* focus_;
    ServiceMode* serviceMode_;
    FieldValidation* validation_;
    FrequencyBoxes* frequency_;
    KeyNavigation* navigation_;
    ChannelCopyPaste* copyPaste_;
    FieldHelp* help_;
};

// Attaches the editor to the window (one line in CreateMainWindow).
ChannelEditor* AttachChannelEditor(Form1& form);
