#pragma once
// The port selector "Serial Port Selector": the sixteen port numbers, each with the device it
// opens, and the choice of ComPort. A number can also be given another device, detected or
// typed; that assignment is a setting, written on OK.

#include "link/port/PortMap.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>

class QComboBox;
class QGroupBox;
class QPushButton;
class QTreeWidget;

class Form2 : public QDialog {
    Q_OBJECT
public:
    // `comPort` selects its entry (none outside 1..16).
    explicit Form2(int comPort, QWidget* parent = nullptr);

    // After OK: the position of the selected entry + 1, or 0 when none is selected.
    int chosenPort() const { return chosenPort_; }

    QGroupBox* Frame1 = nullptr;
    QTreeWidget* List1 = nullptr;
    QComboBox* DevicePath = nullptr;     // a detected device or a typed path
    QPushButton* SelComAssign = nullptr; // gives the selected number that device
    QPushButton* SelComOk = nullptr;
    QPushButton* SelComCancel = nullptr;

private:
    void fillList();
    void showEntry(int number);
    void selectionChanged();
    void assign();
    void ok();
    void cancel();

    // The serial devices the system knew about when the dialog opened.
    const QList<SerialDeviceInfo> devices_;
    QMap<int, QString> assigned_; // number -> device path chosen in this dialog
    int chosenPort_ = 0;
};
