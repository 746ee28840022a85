/*
 * Lays HTML out as A4 landscape pages through a QTextDocument, either on a device the caller
 * supplies or into a PDF held in memory. SheetPdf puts a QPdfWriter on a buffer, passes it to
 * PrintSheet and hands back the bytes. The layout needs a running QGuiApplication: SheetPdf checks
 * for one, and MakeSheetApplication creates one.
 */
#include "sheet/SheetWriter.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace {

constexpr qreal kMarginMm = 10;
constexpr int kPointSize = 8;

} // namespace

void PrintSheet(const std::string& html, const QString& title, QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
    QTextDocument document;
    QFont font = document.defaultFont();
    font.setPointSize(kPointSize);
    // A little spacing keeps letters apart: no ligatures, so the sheet's text reads back as
    // it was written ("PwsavOff", not a ligature of "ff").
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    document.setDefaultFont(font);
    document.setHtml(QString::fromStdString(html));
    document.setMetaInformation(QTextDocument::DocumentTitle, title);
    document.print(&device);
}

QByteArray SheetPdf(const std::string& html, const QString& title, QString* error) {
    // The cast gives null both when no application object exists and when it is a plain
    // QCoreApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (error) {
            *error = QStringLiteral("a PDF sheet needs the graphical application object");
        }
        return {};
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer holds a pointer to the buffer, so its scope ends before the bytes are taken.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("qz4t"));
        PrintSheet(html, title, writer);
    }
    if (buffer.data().isEmpty() && error) {
        *error = QStringLiteral("the PDF sheet could not be made");
    }
    return buffer.data();
}

std::unique_ptr<QCoreApplication> MakeSheetApplication(int& argc, char** argv) {
    // Must precede the constructor below, which loads the platform plugin. An empty value counts
    // as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return std::make_unique<QGuiApplication>(argc, argv);
}
