#pragma once
// The configuration sheet (core/files/ConfigSheet.h) laid out by Qt's text document and
// written as PDF or printed, for the window and qz4t-cli alike. Qt Gui does the layout, so a
// QGuiApplication must run (qz4t-cli makes one, on the offscreen platform, for its sheet
// command only: MakeSheetApplication).

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <memory>
#include <string>

class QPagedPaintDevice;

// The sheet as a PDF document; empty, with the reason in `error`, when it cannot be made.
QByteArray SheetPdf(const std::string& html, const QString& title, QString* error = nullptr);

// Prints the sheet on `device` (a printer chosen by the user, a PDF writer).
void PrintSheet(const std::string& html, const QString& title, QPagedPaintDevice& device);

// A QGuiApplication on the offscreen platform (unless QT_QPA_PLATFORM names another), for a
// program without a window that makes sheets.
std::unique_ptr<QCoreApplication> MakeSheetApplication(int& argc, char** argv);
