#pragma once
// The file name and whether the configuration has changed since it was last opened, saved,
// read or written, in the corner of the tab bar ("site-a.rmn *"), spoken as "Configuration
// file: site-a.rmn, modified". It follows the window's document.

#include <QLabel>

class WindowDocument;
class QTabWidget;

class DocumentLabel : public QLabel {
    Q_OBJECT
public:
    // Takes its place in the top right corner of `tabs`.
    DocumentLabel(WindowDocument& document, QTabWidget* tabs);

private:
    void follow();

    WindowDocument& document_;
};
