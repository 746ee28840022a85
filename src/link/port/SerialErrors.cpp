/*
 * Turns a QSerialPort error into the condition, number and text that a SerialFailure carries, by
 * searching the constant tables of the header. Classification takes the table's column for the
 * phase first and then refines it with what is known about the device. Number and description are
 * looked up separately by condition, and MakeSerialFailure joins them. No function here keeps
 * state, so they can be called in any order.
 */
#include "link/port/SerialErrors.h"

SerialCondition ClassifySerialError(QSerialPort::SerialPortError error, SerialPhase phase,
                                    const SerialErrorContext& context) {
    // Stays Unknown for an error without a row, NoError included.
    SerialCondition condition = SerialCondition::Unknown;
    for (const QtSerialErrorMapping& row : kQtSerialErrors) {
        if (row.error == error) {
            condition = phase == SerialPhase::Opening ? row.whileOpening : row.duringExchange;
            break;
        }
    }
    // Tests the error as well, because OpenError also maps to PortBusy and has to stay so.
    if (condition == SerialCondition::PortBusy && error == QSerialPort::PermissionError &&
        context.accessDenied) {
        return SerialCondition::PermissionDenied;
    }
    // Tests the condition, not the error, so a hang-up changes each IoFailure of the exchange
    // column: TimeoutError with hungUp gives 68 instead of 57.
    if (phase == SerialPhase::Exchange && condition == SerialCondition::IoFailure &&
        context.hungUp) {
        return SerialCondition::DeviceRemoved;
    }
    return condition;
}

QString PortFailureAdvice(int number, int comPort) {
    switch (number) {
    case kFailurePortBusy:
        return QStringLiteral("COM %1 is in use by another program: close that program, or "
                              "choose another port in Options > Serial port selector, and try "
                              "again")
            .arg(comPort);
    case kFailurePermissionDenied:
        return QStringLiteral("No permission to use COM %1: add your user to the \"dialout\" "
                              "group and log in again, or choose another port in Options > "
                              "Serial port selector")
            .arg(comPort);
    default:
        return QString();
    }
}

int FailureNumber(SerialCondition condition) {
    for (const SerialConditionInfo& row : kSerialConditions) {
        if (row.condition == condition) {
            return row.number;
        }
    }
    return kFailureUnknown;
}

QString FailureDescription(SerialCondition condition) {
    for (const SerialConditionInfo& row : kSerialConditions) {
        if (row.condition == condition) {
            return QString::fromLatin1(row.description);
        }
    }
    return QStringLiteral("Unknown serial port failure");
}

SerialFailure MakeSerialFailure(SerialCondition condition, const QString& detail) {
    QString text = FailureDescription(condition);
    if (!detail.isEmpty()) {
        text += QStringLiteral(": ") + detail;
    }
    return SerialFailure(FailureNumber(condition), text);
}
