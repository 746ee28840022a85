#pragma once
// The serial port the application uses on its own: the PC's serial ports through PortMap,
// with every exchange traced.

#include <memory>

class SerialPort;

std::unique_ptr<SerialPort> MakeSystemSerialPort();
