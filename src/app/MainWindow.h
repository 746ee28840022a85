#pragma once
// Builds the main window with every subsystem attached to it, in the order the start-up
// fill needs, and runs its load sequence.

#include <memory>

class Form1;
class UiServices;

struct MainWindowOptions {
    // Added to by the subsystems that need start-up options (for example the serial link).
};

std::unique_ptr<Form1> CreateMainWindow(UiServices& ui, const MainWindowOptions& options = {});
