#pragma once
// The port selector "Serial Port Selector": the sixteen port numbers, each with the device it
// opens and whether that device is present now, and the choice of ComPort. Adapters plugged in
// or pulled out while the dialog is open show at once. A number can also be given another
// device, detected or typed; that assignment is a setting, written on OK.

#include "link/port/PortMap.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>

class QComboBox;
class QFileSystemWatcher;
class QTimer;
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

    // The column of List1 that says "present" or "missing" for the device of each number.
    static constexpr int kStateColumn = 2;
    static constexpr int kPollMs = 1000;
    // Looks at the devices again (the folder watcher and a slow poll call it).
    void refreshDevices();

    QGroupBox* Frame1 = nullptr;
    QTreeWidget* List1 = nullptr;
    QComboBox* DevicePath = nullptr;     // a detected device or a typed path
    QPushButton* SelComAssign = nullptr; // gives the selected number that device
    QPushButton* SelComOk = nullptr;
    QPushButton* SelComCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillList();
    void showEntry(int number);
    void selectionChanged();
    void assign();
    void ok();
    void cancel();

    // The path each number opens and whether it is there, as last shown.
    QStringList presence() const;
    void fillDeviceChoices();
    void watchFolders();

    // The serial devices the system knows about, as of the last change seen.
    QList<SerialDeviceInfo> devices_;
    QStringList presence_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* poll_ = nullptr;
    QMap<int, QString> assigned_; // number -> device path chosen in this dialog
    int chosenPort_ = 0;
};
