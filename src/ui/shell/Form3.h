#pragma once
// The About box: the program's name, its version, the Qt version it runs on and its licence.
// Modal, of fixed size, centred on the screen when shown.

#include <QDialog>

class QLabel;

class Form3 : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidthTwips = 4815;
    static constexpr int kHeightTwips = 2010;

    explicit Form3(QWidget* parent = nullptr);

    QLabel* ProgramName = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* QtVersionLabel = nullptr;
    QLabel* LicenceLabel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
