#pragma once
// The core speaks std::string and std::string_view; Qt speaks QString and QByteArray. The
// core's texts and the modem's bytes are Latin-1: one byte a character, both ways.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace qz4t {

// A core text (a message, a caption) as Qt shows it.
inline QString Text(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The bytes of a QByteArray as the core reads them; valid while the array is unchanged.
inline std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// A frame the core built, as the port sends it.
inline QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace qz4t
