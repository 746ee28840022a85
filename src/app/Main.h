#pragma once
// Start-up: refuse a second instance, then show the main window and run the event loop.

class InstanceQuery;
class UiServices;
struct MainWindowOptions;

int Main(UiServices& ui, InstanceQuery& instance, const MainWindowOptions& options);
