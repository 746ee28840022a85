/*
 * Passes a file's path from a second start of the program to the copy already running, over a
 * local socket. HandOverFile sends one percent-encoded line and waits for a fixed answer.
 * FileHandOverServer checks the peer's user, reads the line, answers, and only then calls its open
 * function. A refused connection is aborted without the answer, so the sender gets false.
 */
#include "ui/app/FileHandOver.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kTaken = "taken\n";

} // namespace

// The kernel supplies the credentials, not the peer. A failed query or a structure of another size
// counts as a different user.
bool PeerIsThisUser(qintptr descriptor) {
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        length != sizeof(peer)) {
        return false;
    }
    return peer.uid == geteuid();
}

FileHandOverServer::FileHandOverServer(std::function<void(const QString&)> open, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), open_(std::move(open)) {
    setObjectName(QStringLiteral("fileHandOver"));
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(4);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            take(socket);
        }
    });
}

FileHandOverServer::~FileHandOverServer() {
    server_->close();
}

bool FileHandOverServer::listen(const QString& name) {
    QDir().mkpath(QFileInfo(name).absolutePath());
    if (server_->listen(name)) {
        return true;
    }
    // A socket left behind by a copy that crashed: nobody else listens while the lock is held.
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

void FileHandOverServer::take(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIsThisUser(socket->socketDescriptor())) {
        socket->abort();
        return;
    }
    // With this cap bytesAvailable() stops at kLongest, which read() takes as the sign of a line
    // that is too long.
    socket->setReadBufferSize(kLongest);
    // The socket is the timer's context, so a socket deleted earlier cancels the abort.
    QTimer::singleShot(kPatienceMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
    // Bytes that came before readyRead was connected might bring no further signal, so they are
    // looked for once here.
    read(socket);
}

void FileHandOverServer::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= kLongest) {
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->readLine(kLongest);
    // One request per connection: later bytes must not open a second file.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    // The name travels percent-encoded, so that one holding a line end arrives whole.
    const QString file = QString::fromUtf8(
        QByteArray::fromPercentEncoding(line.chopped(line.endsWith('\n') ? 1 : 0)));
    if (!line.endsWith('\n') || file.isEmpty() || QDir::isRelativePath(file)) {
        socket->abort();
        return;
    }
    socket->write(kTaken);
    socket->disconnectFromServer();
    // Opened from the event loop, so that the peer is answered before Open's boxes show.
    QTimer::singleShot(0, this, [this, file] { open_(file); });
}

bool HandOverFile(const QString& name, const QString& file, int timeoutMs) {
    if (name.isEmpty()) {
        return false;
    }
    // The path is made absolute because the running copy may have another working directory.
    // Slashes stay as they are: "/tmp/a b" is sent as "/tmp/a%20b" and a line end.
    const QByteArray request =
        QFileInfo(file).absoluteFilePath().toUtf8().toPercentEncoding("/") + '\n';
    if (request.size() > FileHandOverServer::kLongest) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    QByteArray answer;
    // The answer may come in pieces. The timeout applies to each wait, not to the whole exchange.
    while (answer.size() < kTaken.size() && socket.waitForReadyRead(timeoutMs)) {
        answer += socket.read(kTaken.size() - answer.size());
    }
    return answer == kTaken;
}
