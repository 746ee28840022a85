#pragma once
// The local frames as text, built here on their own rather than with the code under test, for
// the tests that talk over a pseudo-terminal to the modem simulator or to the serial port.

#include "core/model/ChannelTable.h"
#include "core/model/Defaults.h"

#include <QByteArray>
#include <QList>

namespace wiretext {

// Two upper-case hexadecimal digits per byte.
inline QByteArray hexText(const QList<int>& bytes) {
    QByteArray text;
    for (int b : bytes) {
        text += QByteArray::number(b & 0xFF, 16).rightJustified(2, '0').toUpper();
    }
    return text;
}

// The bytes followed by their sum, high byte then low byte.
inline QList<int> withChecksum(QList<int> bytes) {
    int sum = 0;
    for (int b : bytes) {
        sum += b;
    }
    bytes.append(sum / 256);
    bytes.append(sum % 256);
    return bytes;
}

// B1..B28 of a read answer: `b1`, fields 2..26 of the channel, the checksum.
inline QList<int> answerBytes(const qz4t::ChannelTable& table, int b1, int channel) {
    QList<int> bytes{b1};
    for (int f = 2; f <= 26; ++f) {
        bytes.append(table.at(channel, f));
    }
    return withChecksum(bytes);
}

inline QByteArray answerText(const QList<int>& bytes) {
    return "\x03" + hexText(bytes) + "\r";
}

// What a modem of `band` at its factory defaults answers for `channel`.
inline QByteArray expectedAnswer(int band, int channel) {
    qz4t::ChannelTable table;
    qz4t::FillDefaults(table, band);
    return answerText(answerBytes(table, band * 16 + channel, channel));
}

inline QByteArray readRequest(int channel) {
    return QByteArray("\x03") + '0' + char('0' + channel) + '\r';
}

// A write frame of `band` for `channel` with the given fields 2..26 (checksum computed).
inline QByteArray writeFrame(int band, int channel, const QList<int>& fields2to26) {
    return answerText(withChecksum(QList<int>{band * 16 + channel} + fields2to26));
}

} // namespace wiretext
