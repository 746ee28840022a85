#pragma once
// Serial port numbers 1..16 and the device each of them opens.
//
// The mapping is a setting: group "ports", keys "COM1" .. "COM16", each a device path. A number
// without a key opens its default device:
//   COM1        the first USB serial adapter: /dev/ttyUSB0, or /dev/ttyACM0 when only that one
//               is present (so a user with one adapter of either kind finds it as COM 1)
//   COM2        /dev/ttyUSB1
//   COM3, COM4  /dev/ttyACM0, /dev/ttyACM1
//   COM5..COM16 /dev/ttyS0 .. /dev/ttyS11 (built-in serial ports)
// An override holds a device for one run only and is never written to the settings (a modem
// simulator attached as COM 1, for example); it wins over the setting and the default until
// the user gives that number a device of their own in the port selector.

#include <QList>
#include <QString>

struct SerialDeviceInfo {
    QString path;         // the device node, "/dev/ttyUSB0"
    QString portName;     // "ttyUSB0"
    QString description;  // as the system describes the device, possibly empty
    QString manufacturer; // possibly empty
    QString serialNumber; // possibly empty
};

class PortMap {
public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 16;
    static constexpr const char* kSettingsGroup = "ports";

    static bool isValidNumber(int number) { return number >= kFirstPort && number <= kLastPort; }

    // "COM1" .. "COM16" (the settings key); empty outside 1..16.
    static QString settingsKey(int number);

    // The device that port `number` opens: the override, else the setting, else the default.
    // Empty outside 1..16.
    static QString devicePath(int number);

    static QString defaultPath(int number);
    // The setting alone; empty when the key is absent.
    static QString storedPath(int number);
    // Writes the setting; an empty path removes the key, so the default applies again.
    static void setDevicePath(int number, const QString& path);
    static void resetDevicePath(int number) { setDevicePath(number, QString()); }

    // For this run only.
    static void setOverride(int number, const QString& path);
    static bool hasOverride(int number);
    static void clearOverride(int number);
    static void clearOverrides();

    // The serial devices the system knows about now, sorted by path.
    static QList<SerialDeviceInfo> detectedDevices();
    // The detected device that `path` names (symbolic links such as /dev/serial/by-id/...
    // followed); nullptr when none.
    static const SerialDeviceInfo* findDetected(const QList<SerialDeviceInfo>& devices,
                                                const QString& path);
};
