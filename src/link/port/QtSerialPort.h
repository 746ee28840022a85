#pragma once
// The serial port on Qt SerialPort. The port number opens the device that PortMap assigns to
// it; the line settings are "baud,parity,data,stop" ("9600,n,8,1"); there is no flow control.
// What arrives is held in a bounded buffer, so a line that sends without end cannot grow the
// memory: once the buffer is full the rest waits in the system's own (bounded) buffer.
// Failures are thrown as SerialFailure with the numbers of link/SerialErrors.h; a failure the
// port detects on its own (unplugged, hung up, I/O error) closes it and is thrown by the next
// readAll() or write().

#include "link/port/SerialErrors.h"
#include "link/port/SerialPort.h"

#include <QSerialPort>
#include <QString>

#include <optional>

struct LineSettings {
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// "9600,n,8,1": baud rate (a positive number), parity (n, e, o, m or s, either case), data bits
// (5..8) and stop bits (1, 1.5 or 2), separated by commas, blanks allowed around each part.
std::optional<LineSettings> ParseLineSettings(const QString& text);

class QtSerialPort : public SerialPort {
public:
    static constexpr qint64 kReadBufferSize = 4096;

    QtSerialPort();
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    void setPortNumber(int number) override { number_ = number; }
    int portNumber() const override { return number_; }
    void setSettings(const QString& settings) override { settings_ = settings; }
    QString settings() const { return settings_; }

    // Open and no failure detected since it was opened.
    bool isOpen() const override;
    // Opens the device of the port number with the line settings. Does nothing when the port
    // is open already; a port that has failed is closed and opened anew.
    void open() override;
    void close() override;
    // Everything received since the last read, at most kReadBufferSize bytes.
    QByteArray readAll() override;
    // Hands the bytes to the system at once; does not wait until they are sent.
    void write(const QByteArray& bytes) override;
    void setArrivalHandler(std::function<void()> handler) override {
        arrival_ = std::move(handler);
    }

    // The device opened last (or being opened); empty before the first open().
    QString devicePath() const { return path_; }

private:
    struct Pending {
        SerialCondition condition;
        QString detail;
    };

    void onError(QSerialPort::SerialPortError error);
    void closePort();
    bool lineHungUp() const;
    QString describe(const QString& systemText) const;
    void throwPending();
    [[noreturn]] void fail(SerialCondition condition, const QString& systemText);

    QSerialPort port_;
    int number_ = 1;
    QString settings_ = QStringLiteral("9600,n,8,1");
    QString path_;
    std::optional<Pending> pending_;
    bool closing_ = false;
    bool reading_ = false;
    std::function<void()> arrival_;
};
