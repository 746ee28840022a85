/*
 * Opens and closes a pseudo-terminal pair in raw mode at 9600 baud, with an optional symbolic link
 * to its slave side. open() first drops whatever an earlier open() left and sends each failed step
 * through failWith(), which calls close(), so a failed open() keeps no descriptor and no link.
 */
#include "PseudoTerminal.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::~PseudoTerminal() {
    close();
}

bool PseudoTerminal::failWith(const QString& what) {
    // The message is built first, because close() makes calls that may change errno.
    error_ = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    close();
    return false;
}

bool PseudoTerminal::open(const QString& symlinkPath) {
    close();
    error_.clear();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) {
        return failWith(QStringLiteral("posix_openpt"));
    }
    if (::grantpt(master_) != 0) {
        return failWith(QStringLiteral("grantpt"));
    }
    if (::unlockpt(master_) != 0) {
        return failWith(QStringLiteral("unlockpt"));
    }
    char name[256] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        return failWith(QStringLiteral("ptsname"));
    }
    slavePath_ = QString::fromLocal8Bit(name);

    keeper_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (keeper_ < 0) {
        return failWith(QStringLiteral("open ") + slavePath_);
    }
    // Raw: no byte is translated, nothing is echoed, no signal characters.
    termios mode{};
    if (::tcgetattr(keeper_, &mode) != 0) {
        return failWith(QStringLiteral("tcgetattr"));
    }
    ::cfmakeraw(&mode);
    // CLOCAL ignores the modem control lines, and CREAD enables the receiver.
    mode.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&mode, B9600);
    ::cfsetospeed(&mode, B9600);
    if (::tcsetattr(keeper_, TCSANOW, &mode) != 0) {
        return failWith(QStringLiteral("tcsetattr"));
    }

    if (!symlinkPath.isEmpty()) {
        const QFileInfo existing(symlinkPath);
        // The link test comes first because exists() follows a link and is false for a dangling
        // one, which would then make symlink() fail.
        if (existing.isSymLink()) {
            QFile::remove(symlinkPath);
        } else if (existing.exists()) {
            errno = EEXIST;
            return failWith(symlinkPath + QStringLiteral(" exists and is not a symbolic link"));
        }
        if (::symlink(name, QFile::encodeName(symlinkPath).constData()) != 0) {
            return failWith(QStringLiteral("symlink ") + symlinkPath);
        }
        // Recorded only once the link is made, so close() after a failed symlink() has no link to
        // look at.
        symlinkPath_ = symlinkPath;
    }
    return true;
}

// Can be called repeatedly: an empty link path and descriptors of -1 are skipped.
void PseudoTerminal::close() {
    if (!symlinkPath_.isEmpty()) {
        // Only a link that still points to this pseudo-terminal is ours to remove.
        if (QFileInfo(symlinkPath_).symLinkTarget() == slavePath_) {
            QFile::remove(symlinkPath_);
        }
        symlinkPath_.clear();
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
    if (keeper_ >= 0) {
        ::close(keeper_);
        keeper_ = -1;
    }
}
