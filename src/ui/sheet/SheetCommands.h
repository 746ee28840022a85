#pragma once
// File > Print... and File > Export PDF...: the configuration sheet of the configuration as
// the window holds it, printed on a printer the user chooses or written as PDF (through the
// file store). Both ask for an optional line of notes first (the dialog `sheetNotes`). The
// printer and its dialog are in the printing module (SheetPrinter.h).

#include "core/files/ConfigSheet.h"
#include "ui/sheet/SheetPrinter.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;
class UiServices;

class SheetCommands : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QMenu* file;
        QAction* before; // the entries go in front of it
        UiServices& ui;
        // The configuration as the grid shows it, the file it was last opened from or saved
        // to (empty: none), where it was last read from or written to.
        std::function<qz4t::Configuration()> configuration;
        std::function<QString()> fileName;
        std::function<qz4t::SheetLink(const qz4t::Configuration&)> lastPlace;
        QWidget* window;
        // The printing module (libqz4t-print.so), loaded the first time the sheet is printed.
        QString printModule;
    };

    explicit SheetCommands(const Parts& parts, QObject* parent = nullptr);

    // The printing module installed with the program (in the build tree: built beside it).
    static QString installedPrintModule();

    QAction* printAction() const { return print_; }
    QAction* exportPdfAction() const { return exportPdf_; }

    // The sheet's HTML as it would be printed now, with `notes`.
    std::string sheet(const QString& notes) const;
    void print();
    void exportPdf();

private:
    // The notes line; nullopt when the user cancels.
    std::optional<QString> askNotes();
    // The printing module's function; null, after a message, when it cannot be loaded.
    PrintSheetFunction printFunction();

    Parts parts_;
    QAction* print_;
    QAction* exportPdf_;
};
