/*
 * Works out which device path a port number stands for, and lists the serial devices present.
 * devicePath() looks in a process-wide override map, then in the user's settings, then falls back
 * on a fixed rule, and the first hit wins. The settings are opened anew for each access, so
 * nothing read from them is cached here. Numbers outside the valid range give an empty path or are
 * ignored.
 */
#include "link/port/PortMap.h"

#include "link/files/SettingsFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QSerialPortInfo>
#include <QSettings>

#include <algorithm>
#include <memory>

namespace {

// One map for the whole process, created on first use and lost at exit. No lock guards it, so its
// users must keep to one thread.
QMap<int, QString>& overrides() {
    static QMap<int, QString> map;
    return map;
}

// The user's settings: the application's own names when it has set them, "qz4t" otherwise.
std::unique_ptr<QSettings> openSettings() {
    QString organisation = QCoreApplication::organizationName();
    QString application = QCoreApplication::applicationName();
    if (organisation.isEmpty()) {
        organisation = QStringLiteral("qz4t");
        application = QStringLiteral("qz4t");
    }
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                organisation, application);
    // The group stays open for the life of the object, so callers use the bare key: "COM1" is
    // stored under "ports".
    settings->beginGroup(QString::fromLatin1(PortMap::kSettingsGroup));
    return settings;
}

// canonicalFilePath() is empty for a path that does not exist. Falling back on the path as given
// keeps two different missing devices from comparing equal.
QString canonical(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

} // namespace

QString PortMap::settingsKey(int number) {
    if (!isValidNumber(number)) {
        return QString();
    }
    return QStringLiteral("COM%1").arg(number);
}

QString PortMap::defaultPath(int number) {
    if (!isValidNumber(number)) {
        return QString();
    }
    switch (number) {
    case 1: {
        const QString usb = QStringLiteral("/dev/ttyUSB0");
        const QString acm = QStringLiteral("/dev/ttyACM0");
        // With both adapters present, or neither, the answer is ttyUSB0.
        if (!QFileInfo::exists(usb) && QFileInfo::exists(acm)) {
            return acm;
        }
        return usb;
    }
    case 2:
        return QStringLiteral("/dev/ttyUSB1");
    case 3:
        return QStringLiteral("/dev/ttyACM0");
    case 4:
        return QStringLiteral("/dev/ttyACM1");
    default:
        // 5 gives ttyS0 and 16 gives ttyS11.
        return QStringLiteral("/dev/ttyS%1").arg(number - 5);
    }
}

QString PortMap::storedPath(int number) {
    if (!isValidNumber(number)) {
        return QString();
    }
    return openSettings()->value(settingsKey(number)).toString();
}

QString PortMap::devicePath(int number) {
    if (!isValidNumber(number)) {
        return QString();
    }
    const auto found = overrides().constFind(number);
    // An override is returned even when its path is empty; the setting and the default are not
    // consulted then.
    if (found != overrides().constEnd()) {
        return found.value();
    }
    const QString stored = storedPath(number);
    return stored.isEmpty() ? defaultPath(number) : stored;
}

// Changes the setting only. An override for the same number keeps winning in devicePath() until
// clearOverride() is called.
void PortMap::setDevicePath(int number, const QString& path) {
    if (!isValidNumber(number)) {
        return;
    }
    auto settings = openSettings();
    // A lock left by a process killed while it wrote the settings would hold up this write.
    SettingsFiles::releaseStaleLock(settings->fileName());
    const QString trimmed = path.trimmed();
    // A path of nothing but spaces counts as empty and also removes the key.
    if (trimmed.isEmpty()) {
        settings->remove(settingsKey(number));
    } else {
        settings->setValue(settingsKey(number), trimmed);
    }
    // Writes the change out now instead of when QSettings next gets round to it.
    settings->sync();
}

void PortMap::setOverride(int number, const QString& path) {
    if (isValidNumber(number)) {
        overrides().insert(number, path);
    }
}

bool PortMap::hasOverride(int number) {
    return overrides().contains(number);
}

void PortMap::clearOverride(int number) {
    overrides().remove(number);
}

void PortMap::clearOverrides() {
    overrides().clear();
}

QList<SerialDeviceInfo> PortMap::detectedDevices() {
    QList<SerialDeviceInfo> devices;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports) {
        devices.append(SerialDeviceInfo{port.systemLocation(), port.portName(), port.description(),
                                        port.manufacturer(), port.serialNumber()});
    }
    // Paths are compared as text, so ttyUSB10 comes before ttyUSB2.
    std::sort(devices.begin(), devices.end(),
              [](const SerialDeviceInfo& a, const SerialDeviceInfo& b) { return a.path < b.path; });
    return devices;
}

// The result points into `devices`: it is valid only while that list lives and is not changed, so
// don't pass a temporary.
const SerialDeviceInfo* PortMap::findDetected(const QList<SerialDeviceInfo>& devices,
                                              const QString& path) {
    if (path.isEmpty()) {
        return nullptr;
    }
    const QString wanted = canonical(path);
    for (const SerialDeviceInfo& device : devices) {
        // Links are resolved on both sides, so a by-id link matches the node it leads to. The
        // plain comparison comes first and spares a file system lookup.
        if (device.path == path || canonical(device.path) == wanted) {
            return &device;
        }
    }
    return nullptr;
}
