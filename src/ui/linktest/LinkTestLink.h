#pragma once
// What the link test needs of the serial link: the local read and WriteTableToModem of Steps
// 1 and 3, and the port itself for the test frames of Step 2, used while the link counts as
// busy. The window's glue implements it over the exchange engine; tests replace it.

#include "core/link/LinkTestStep.h"

#include <QByteArray>

class LinkTestLink {
public:
    virtual ~LinkTestLink() = default;

    // The link is idle (ReadData and WriteData enabled).
    virtual bool idle() const = 0;
    // Step 1: the local Read command (Local mode is already selected).
    virtual void readModem() = 0;
    // WriteTableToModem for `step`: on Step1 the table becomes the test configuration first
    // and LinkTestSysCode / LinkTestPwSavOff are taken from channel 0.
    virtual void writeTableToModem(LinkTestStep step) = 0;
    virtual int linkTestSysCode() const = 0;
    virtual int linkTestPwSavOff() const = 0;

    // The port while the test runs; every call may throw SerialFailure.
    virtual void openPort() = 0; // OpenLinkPort without the settling pause
    virtual QByteArray readAll() = 0;
    virtual void write(const QByteArray& bytes) = 0;
    // The test holds the port: the link counts as busy (DisableLinkButtons) until released
    // (EnableLinkButtons). A link taken back from the test (the window closing) calls the
    // wizard's testCancelled().
    virtual void setTestRunning(bool running) = 0;
};
