#include "ui/app/MainWindow.h"

#include "ui/app/Form1.h"
#include "ui/app/HelpMenu.h"
#include "ui/editor/ChannelEditor.h"
#include "ui/editor/OptionRules.h"
#include "ui/files/FileCommands.h"
#include "ui/link/LinkController.h"
#include "ui/linktest/LinkTestAttach.h"
#include "ui/remote/RemoteController.h"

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
    AttachHelpMenu(*form);
    AttachLinkTest(*form);
    form->load();
    NoticeUnrestoredLinkTest(*form);
    return form;
}
