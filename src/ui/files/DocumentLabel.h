#pragma once
// The file name and whether the configuration has changed since it was last opened, saved,
// read or written, in the corner of the tab bar ("site-a.rmn *"), spoken as "Configuration
// file: site-a.rmn, modified". It follows the kept edits' account of the document.

#include <QLabel>

class EditKeeper;
class QTabWidget;

class DocumentLabel : public QLabel {
    Q_OBJECT
public:
    // Takes its place in the top right corner of `tabs`.
    DocumentLabel(EditKeeper& keeper, QTabWidget* tabs);

private:
    void follow();

    EditKeeper& keeper_;
};
