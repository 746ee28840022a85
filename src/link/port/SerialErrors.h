#pragma once
// Failure numbers of the serial port.
//
// Every failure of the port is thrown as a SerialFailure carrying one of the numbers below.
// The link's messages tell 57, 68 and 8002 apart; every other number is shown as
// "Run-time error, code: " followed by the number.
//
//  Condition           Number  Raised when
//  ------------------  ------  ---------------------------------------------------------------
//  InvalidPortNumber    8002   open(): the port number is outside 1..16
//  NoDevicePath         8002   open(): no device path is assigned to the port number
//  DeviceNotFound       8002   open(): DeviceNotFoundError, or ResourceError (the device node
//                              exists but its device is gone)
//  NotASerialDevice     8002   open(): UnsupportedOperationError (the path is not a serial
//                              device, for example a plain file)
//  PortBusy             8005   open(): PermissionError while the device is readable and
//                              writable (it is locked or held exclusively by another program),
//                              or OpenError
//  PermissionDenied     8006   open(): PermissionError while the user may not read and write
//                              the device node (for example not in the "dialout" group)
//  BadSettings          8007   open(): the line settings are not "baud,parity,data,stop" or
//                              the device refuses them
//  NotOpen              8012   readAll()/write() on a port that is not open
//  DeviceRemoved          68   during an exchange: ResourceError or DeviceNotFoundError, or a
//                              ReadError/WriteError while the line is hung up (the device was
//                              unplugged, the other end of the line closed it)
//  IoFailure              57   during an exchange: ReadError, WriteError, TimeoutError,
//                              UnsupportedOperationError on a line that is still there
//  Unknown              8020   UnknownError, in either phase
//
// After a failure during an exchange the port counts as closed; the next open() opens it anew.

#include "core/link/LinkFrames.h"
#include "link/port/SerialPort.h"

#include <QSerialPort>
#include <QString>

#include <array>

enum class SerialCondition {
    InvalidPortNumber,
    NoDevicePath,
    DeviceNotFound,
    NotASerialDevice,
    PortBusy,
    PermissionDenied,
    BadSettings,
    NotOpen,
    DeviceRemoved,
    IoFailure,
    Unknown,
};

// 57, 68 and 8002 are the numbers of qz4t::kIoFailure, kDeviceUnavailable and
// kInvalidPortNumber (link/LinkFrames.h); the others are this port's own.
constexpr int kFailurePortBusy = 8005;
constexpr int kFailurePermissionDenied = 8006;
constexpr int kFailureBadSettings = 8007;
constexpr int kFailureNotOpen = 8012;
constexpr int kFailureUnknown = 8020;

struct SerialConditionInfo {
    SerialCondition condition;
    int number;
    const char* description;
};

// The failure number and the readable description of every condition.
inline constexpr std::array<SerialConditionInfo, 11> kSerialConditions{{
    {SerialCondition::InvalidPortNumber, qz4t::kInvalidPortNumber,
     "Invalid port number: serial ports are numbered 1 to 16"},
    {SerialCondition::NoDevicePath, qz4t::kInvalidPortNumber,
     "No device is assigned to this port number"},
    {SerialCondition::DeviceNotFound, qz4t::kInvalidPortNumber, "No such device"},
    {SerialCondition::NotASerialDevice, qz4t::kInvalidPortNumber,
     "The device is not a serial port"},
    {SerialCondition::PortBusy, kFailurePortBusy, "The port is in use by another program"},
    {SerialCondition::PermissionDenied, kFailurePermissionDenied,
     "Permission denied: no read and write access to the device"},
    {SerialCondition::BadSettings, kFailureBadSettings,
     "Line settings not understood or not supported by the device"},
    {SerialCondition::NotOpen, kFailureNotOpen, "The port is not open"},
    {SerialCondition::DeviceRemoved, qz4t::kDeviceUnavailable,
     "Device unavailable: unplugged or hung up"},
    {SerialCondition::IoFailure, qz4t::kIoFailure, "Device input/output error"},
    {SerialCondition::Unknown, kFailureUnknown, "Unknown serial port failure"},
}};

// Whether the port was being opened or was already in use for an exchange.
enum class SerialPhase { Opening, Exchange };

struct QtSerialErrorMapping {
    QSerialPort::SerialPortError error;
    SerialCondition whileOpening;
    SerialCondition duringExchange;
};

// Every error QSerialPort reports (NoError is no failure and has no row).
inline constexpr std::array<QtSerialErrorMapping, 10> kQtSerialErrors{{
    {QSerialPort::DeviceNotFoundError, SerialCondition::DeviceNotFound,
     SerialCondition::DeviceRemoved},
    {QSerialPort::PermissionError, SerialCondition::PortBusy, SerialCondition::PortBusy},
    {QSerialPort::OpenError, SerialCondition::PortBusy, SerialCondition::PortBusy},
    {QSerialPort::WriteError, SerialCondition::IoFailure, SerialCondition::IoFailure},
    {QSerialPort::ReadError, SerialCondition::IoFailure, SerialCondition::IoFailure},
    {QSerialPort::ResourceError, SerialCondition::DeviceNotFound, SerialCondition::DeviceRemoved},
    {QSerialPort::UnsupportedOperationError, SerialCondition::NotASerialDevice,
     SerialCondition::IoFailure},
    {QSerialPort::UnknownError, SerialCondition::Unknown, SerialCondition::Unknown},
    {QSerialPort::TimeoutError, SerialCondition::IoFailure, SerialCondition::IoFailure},
    {QSerialPort::NotOpenError, SerialCondition::NotOpen, SerialCondition::NotOpen},
}};

// What is known about the device beside Qt's error code.
struct SerialErrorContext {
    bool hungUp = false;       // the line reports a hang-up, or the device node has gone
    bool accessDenied = false; // the user may not read and write the device node
};

// The condition of a QSerialPort error, refined by what is known about the device.
SerialCondition ClassifySerialError(QSerialPort::SerialPortError error, SerialPhase phase,
                                    const SerialErrorContext& context = {});

int FailureNumber(SerialCondition condition);

// For the failures the user can mend, what is wrong with port `comPort` and what to do, in
// plain words (the status line only shows the number); empty for the others.
QString PortFailureAdvice(int number, int comPort);
QString FailureDescription(SerialCondition condition);

// The failure to throw: the condition's number, its description and, when given, a detail
// (the port and device, the system's own message) after a colon.
SerialFailure MakeSerialFailure(SerialCondition condition, const QString& detail = QString());
