#pragma once
// Start-up: refuse a second instance, then show the main window and run the event loop.

class InstanceQuery;
class UiServices;
struct MainWindowOptions;

// The organisation and application names the settings and data folders are kept under, the
// desktop entry the windows belong to and the windows' icon. No display name is set: the
// platform would append it to every window title, message boxes included, whose titles are to
// be shown exactly as given.
void ConfigureApplication();

int Main(UiServices& ui, InstanceQuery& instance, const MainWindowOptions& options);
