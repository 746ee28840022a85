/*
 * Turns Qt's serial port errors into the program's own conditions, and those into the number and
 * text a SerialFailure carries. The lookups walk constant tables and take the first matching row,
 * with a fallback for values that have none.
 */
#include "link/SerialErrors.h"

SerialCondition ClassifySerialError(QSerialPort::SerialPortError error, SerialPhase phase,
                                    const SerialErrorContext& context) {
    SerialCondition condition = SerialCondition::Unknown;
    for (const QtSerialErrorMapping& row : kQtSerialErrors) {
        if (row.error == error) {
            condition = phase == SerialPhase::Opening ? row.whileOpening : row.duringExchange;
            break;
        }
    }
    // What the caller knows about the port sharpens the table's answer. A busy port becomes a
    // permission problem only if Qt reported PermissionError and access was denied; an I/O failure
    // becomes a removed device only during an exchange, after a hang-up.
    if (condition == SerialCondition::PortBusy && error == QSerialPort::PermissionError &&
        context.accessDenied) {
        return SerialCondition::PermissionDenied;
    }
    if (phase == SerialPhase::Exchange && condition == SerialCondition::IoFailure &&
        context.hungUp) {
        return SerialCondition::DeviceRemoved;
    }
    return condition;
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

// An empty detail adds no colon, so the description stands alone.
SerialFailure MakeSerialFailure(SerialCondition condition, const QString& detail) {
    QString text = FailureDescription(condition);
    if (!detail.isEmpty()) {
        text += QStringLiteral(": ") + detail;
    }
    return SerialFailure(FailureNumber(condition), text);
}
