/*
 * Builds a Qt port and hands its ownership to the tracing port around it.
 */
#include "link/port/SystemSerialPort.h"

#include "link/port/QtSerialPort.h"
#include "link/trace/SerialTrace.h"

std::unique_ptr<SerialPort> MakeSystemSerialPort() {
    return std::make_unique<TracingSerialPort>(std::make_unique<QtSerialPort>());
}
