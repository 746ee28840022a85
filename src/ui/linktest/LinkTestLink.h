#pragma once
// What the link test's Steps 1 and 3 need of the serial link: the local read and
// WriteTableToModem, and the port opened again for the restore (Step 2 is the link layer's
// LinkTestSession). The window's glue implements it over the exchange engine; tests replace it.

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
    // OpenLinkPort without the settling pause; may throw SerialFailure.
    virtual void openPort() = 0;
    // ComPort, for the test frames.
    virtual int portNumber() const = 0;
};
