#pragma once
// The serial port as the exchanges use it: one port, opened on demand with "9600,n,8,1",
// read as "everything received so far", written without waiting. Failures are thrown as
// SerialFailure carrying the number that the link's messages tell apart.

#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>

class SerialFailure : public std::runtime_error {
public:
    SerialFailure(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number) {}
    int number() const { return number_; }
    QString description() const { return QString::fromStdString(what()); }

private:
    int number_;
};

class SerialPort {
public:
    virtual ~SerialPort() = default;

    virtual void setPortNumber(int number) = 0; // 1..16; anything else fails at open()
    virtual int portNumber() const = 0;
    virtual void setSettings(const QString& settings) = 0; // "9600,n,8,1"
    virtual bool isOpen() const = 0;
    virtual void open() = 0;
    virtual void close() = 0;
    // Everything received since the last read (empty when nothing arrived).
    virtual QByteArray readAll() = 0;
    // Sends the bytes without waiting for an answer.
    virtual void write(const QByteArray& bytes) = 0;
    // Called from the event loop when bytes have arrived (they stay there for readAll()); never
    // from inside readAll() itself. Ports that cannot tell leave it uncalled. Empty: none.
    virtual void setArrivalHandler(std::function<void()> handler) { (void)handler; }
};
