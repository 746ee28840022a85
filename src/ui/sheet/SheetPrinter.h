#pragma once
// The printer and its dialog for File > Print...: Qt PrintSupport, in a module of its own
// (libqz4t-print.so) that the window loads the first time it prints, so that a start that
// prints nothing neither loads nor relocates it. Only that module includes this declaration's
// definition; the window finds the function by its name (kPrintSheetFunction).

#include <QString>

#include <string>

class QWidget;

// Asks for a printer in the dialog `printDialog` over `window`, then prints the sheet `html`
// on it with `title` as the document's name. True when it was printed, false when the user
// cancelled the dialog.
using PrintSheetFunction = bool (*)(const std::string& html, const QString& title, QWidget* window);

inline constexpr const char* kPrintSheetFunction = "qz4tPrintSheetWithDialog";
// The module's file name, in the folder kRelativePrintModuleDir names (Version.h).
inline constexpr const char* kPrintModuleFile = "libqz4t-print.so";
