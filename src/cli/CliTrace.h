#pragma once
// --trace: every operation of the serial port written to a stream as it happens, one line
// each, with the milliseconds since the port was made:
//
//     qz4t-cli trace    12.345 OUT   4  03 30 30 0D
//     qz4t-cli trace    75.012 IN   58  02 33 30 32 ...

#include "link/port/SerialPort.h"

#include <QElapsedTimer>

#include <memory>
#include <ostream>

class StreamTracePort : public SerialPort {
public:
    StreamTracePort(std::unique_ptr<SerialPort> inner, std::ostream& stream);

    void setPortNumber(int number) override { inner_->setPortNumber(number); }
    int portNumber() const override { return inner_->portNumber(); }
    void setSettings(const QString& settings) override { inner_->setSettings(settings); }
    bool isOpen() const override { return inner_->isOpen(); }
    void open() override;
    void close() override;
    QByteArray readAll() override;
    void write(const QByteArray& bytes) override;
    void setArrivalHandler(std::function<void()> handler) override {
        inner_->setArrivalHandler(std::move(handler));
    }

private:
    void line(const char* direction, const QByteArray& bytes, const QString& note = {});

    std::unique_ptr<SerialPort> inner_;
    std::ostream& stream_;
    QElapsedTimer clock_;
};
