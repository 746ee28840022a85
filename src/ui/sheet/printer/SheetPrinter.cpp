// libqz4t-print.so, the printing module: the only code of the program that uses Qt PrintSupport
// (see SheetPrinter.h).

#include "ui/sheet/SheetPrinter.h"

#include "sheet/SheetWriter.h"

#include <QPrintDialog>
#include <QPrinter>

extern "C" Q_DECL_EXPORT bool qz4tPrintSheetWithDialog(const std::string& html,
                                                       const QString& title, QWidget* window) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, window);
    dialog.setObjectName(QStringLiteral("printDialog"));
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    PrintSheet(html, title, printer);
    return true;
}

// The function has the type the window calls it through.
[[maybe_unused]] static constexpr PrintSheetFunction kChecked = &qz4tPrintSheetWithDialog;
