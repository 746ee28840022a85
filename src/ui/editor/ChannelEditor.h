#pragma once
// The channel table editor attached to the main window: field validation, keyboard
// navigation, frequency entry and stepping, copy and paste of channels, field help texts
// and service mode. (The option rules between a channel's check boxes are separate.)

#include "ui/base/WindowParts.h"

#include <QObject>

class ChannelCopyPaste;
class ChannelGrid;
class QTabBar;
class FieldHelp;
class FieldValidation;
class FormConversion;
class FrequencyBoxes;
class GridFocus;
class KeyNavigation;
class ServiceMode;
class StatusLine;
class UiServices;
namespace qz4t {
struct ModelState;
}

class ChannelEditor : public QObject {
    Q_OBJECT
public:
    // What the editor's parts work with; `window` is the window whose keys it previews and
    // the parent of the password dialog.
    struct Parts {
        QWidget* window;
        ChannelGrid& grid;
        StatusLine& status;
        UiServices& ui;
        FormConversion& conversion;
        qz4t::ModelState& model;
        ChannelMenu channelMenu;
        TabButtons basicButtons;
        TabButtons advancedButtons;
        QTabBar* tabBar; // SSTab1's
        IdleTest idle;
    };
    // Built before the start-up fill (the grid's rules must be in place for that).
    explicit ChannelEditor(const Parts& parts, QObject* parent = nullptr);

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
