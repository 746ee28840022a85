/*
 * Puts two entries into a menu it is given and turns the current configuration into an HTML sheet,
 * which is either printed by a function from a separately loaded library or made into PDF bytes
 * and saved through FileStore. Both commands ask for the notes first and build the HTML with
 * sheet(), which fetches the configuration and file name anew through callbacks. Cancelling a
 * dialog ends a command silently.
 */
#include "ui/sheet/SheetCommands.h"

#include "Version.h"
#include "link/files/FileStore.h"
#include "sheet/SheetWriter.h"
#include "ui/base/UiServices.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibrary>
#include <QMenu>

SheetCommands::SheetCommands(const Parts& parts, QObject* parent)
    : QObject(parent), parts_(parts), print_(new QAction(QStringLiteral("&Print..."), this)),
      exportPdf_(new QAction(QStringLiteral("Export P&DF..."), this)) {
    print_->setObjectName(QStringLiteral("printSheet"));
    print_->setShortcut(QKeySequence::Print);
    exportPdf_->setObjectName(QStringLiteral("exportPdf"));
    // Each insertion lands directly in front of `before`, so inserting Print first leaves it above
    // Export PDF.
    parts_.file->insertAction(parts_.before, print_);
    parts_.file->insertAction(parts_.before, exportPdf_);
    connect(print_, &QAction::triggered, this, &SheetCommands::print);
    connect(exportPdf_, &QAction::triggered, this, &SheetCommands::exportPdf);
}

std::string SheetCommands::sheet(const QString& notes) const {
    const qz4t::Configuration config = parts_.configuration();
    qz4t::SheetInfo info;
    const QString file = parts_.fileName();
    // Only the bare name is put on the sheet: "/data/plant.rmn" gives "plant.rmn".
    info.fileName = file.isEmpty() ? std::string() : QFileInfo(file).fileName().toStdString();
    info.date =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
    // `lastPlace` may be left unset, as calling an empty std::function throws; `configuration` and
    // `fileName` are called unchecked and must be set.
    info.link = parts_.lastPlace ? parts_.lastPlace(config) : qz4t::SheetLink();
    // Runs of white space become one blank and the ends are trimmed: "  site   A " gives "site A".
    info.notes = notes.simplified().toStdString();
    return qz4t::SheetHtml(config, info);
}

std::optional<QString> SheetCommands::askNotes() {
    QInputDialog dialog(parts_.window);
    dialog.setObjectName(QStringLiteral("sheetNotes"));
    dialog.setWindowTitle(QStringLiteral("Configuration sheet"));
    dialog.setLabelText(QStringLiteral("Notes (optional):"));
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}

QString SheetCommands::installedPrintModule() {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QLatin1String(qz4t::kRelativePrintModuleDir) + QLatin1Char('/') +
                  QLatin1String(kPrintModuleFile));
}

PrintSheetFunction SheetCommands::printFunction() {
    // Once loaded, the module stays for the rest of the run (QLibrary does not unload it).
    QLibrary module(parts_.printModule);
    // resolve() loads the library on demand, so a module that cannot be loaded and one lacking the
    // function both end as null here.
    const auto function = reinterpret_cast<PrintSheetFunction>(module.resolve(kPrintSheetFunction));
    if (function == nullptr) {
        parts_.ui.messageBox(
            QStringLiteral("Printing is not available: %1").arg(module.errorString()),
            QStringLiteral("Print"), UiServices::Icon::Critical);
    }
    return function;
}

void SheetCommands::print() {
    // Looked up before the notes are asked for, so that nobody types them for a print that cannot
    // happen.
    const PrintSheetFunction printWithDialog = printFunction();
    if (printWithDialog == nullptr) {
        return;
    }
    const std::optional<QString> notes = askNotes();
    if (!notes) {
        return;
    }
    printWithDialog(sheet(*notes), parts_.fileName(), parts_.window);
}

void SheetCommands::exportPdf() {
    const std::optional<QString> notes = askNotes();
    if (!notes) {
        return;
    }
    const std::optional<QString> name =
        ChooseExportName(parts_.ui, QStringLiteral("*.pdf"), QStringLiteral(".pdf"));
    if (!name) {
        return;
    }
    // An empty text means success. Saving is tried only after the PDF was made without a failure,
    // so a failed conversion does not touch the chosen file.
    QString failure;
    const QByteArray pdf =
        SheetPdf(sheet(*notes), QFileInfo(parts_.fileName()).fileName(), &failure);
    if (failure.isEmpty()) {
        failure = FileStore::save(*name, pdf);
    }
    if (!failure.isEmpty()) {
        parts_.ui.messageBox(failure, QStringLiteral("Export PDF"), UiServices::Icon::Critical);
    }
}
