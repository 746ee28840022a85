/*
 * Builds the system serial port inside a tracing wrapper that owns it.
 */
#include "link/SystemSerialPort.h"

#include "link/QtSerialPort.h"
#include "link/SerialTrace.h"

std::unique_ptr<SerialPort> MakeSystemSerialPort() {
    return std::make_unique<TracingSerialPort>(std::make_unique<QtSerialPort>());
}
