#include "app/MainWindow.h"

#include "app/Form1.h"
#include "editor/ChannelEditor.h"
#include "editor/OptionRules.h"
#include "files/FileCommands.h"
#include "link/LinkController.h"
#include "remote/RemoteController.h"

std::unique_ptr<Form1> CreateMainWindow(UiServices& ui, const MainWindowOptions& options) {
    Q_UNUSED(options);
    auto form = std::make_unique<Form1>(ui);
    // Each subsystem attaches itself to the window's controls here, before the load
    // sequence fills the grid (the grid's rules must already be in place for that).
    new OptionRules(form->grid(), form->model().table, form.get());
    AttachChannelEditor(*form);
    AttachLocalLink(*form, options.makeSerialPort);
    AttachRemote(*form);
    AttachFileCommands(*form);
    form->load();
    return form;
}
