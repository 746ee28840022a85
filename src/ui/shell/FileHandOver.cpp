/*
 * Passes a file name from one process to another over a Unix stream socket. The request is the
 * percent-encoded absolute path and a line feed; the answer is kTaken, after which the server
 * closes the connection. The server never blocks: the event loop calls accept(), which enters each
 * peer in `peers_`, then read(), which gathers bytes until the line end, and drop() takes a peer
 * down on success, error and timeout alike. HandOverFile is the blocking client, with one clock
 * limiting connecting, sending and receiving together.
 */
#include "ui/shell/FileHandOver.h"

#include "link/files/FileStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray kTaken = "taken\n";

// The address of the socket file `name`; false when the name does not fit.
bool AddressOf(const QString& name, sockaddr_un& address) {
    const QByteArray path = FileStore::nativeName(name);
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // A path that would fill `sun_path` completely is refused too, because the zero byte left by
    // memset must end it: chmod in listen() reads it as a C string.
    if (path.isEmpty() || path.size() >= static_cast<int>(sizeof(address.sun_path))) {
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

// Waits until `descriptor` is ready for `events` or the deadline has passed.
bool WaitFor(int descriptor, short events, const QElapsedTimer& clock, int timeoutMs) {
    for (;;) {
        // Worked out anew each round, so that a poll interrupted by a signal does not extend the
        // deadline: with 3000 ms allowed and 1200 gone, at most 1800 are waited.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            return false;
        }
        pollfd wait{descriptor, events, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left));
        // A hang-up or socket error also counts as ready; the caller's next send or recv then
        // reports it.
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

} // namespace

bool PeerIsThisUser(qintptr descriptor) {
    ucred peer{};
    socklen_t length = sizeof(peer);
    // The kernel supplies the peer's user as it was when the connection was made. If it cannot be
    // had, the peer counts as another user.
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        length != sizeof(peer)) {
        return false;
    }
    return peer.uid == geteuid();
}

// One connected peer: what it has sent so far, and its patience.
struct FileHandOverServer::Peer {
    // The notifier and the timer are children of the server, not owned by the Peer, so drop() has
    // to dispose of them before it erases the entry.
    QSocketNotifier* notifier = nullptr;
    QTimer* patience = nullptr;
    QByteArray received;
};

FileHandOverServer::FileHandOverServer(std::function<void(const QString&)> open, QObject* parent)
    : QObject(parent), open_(std::move(open)) {
    setObjectName(QStringLiteral("fileHandOver"));
}

FileHandOverServer::~FileHandOverServer() {
    close();
}

void FileHandOverServer::close() {
    while (!peers_.empty()) {
        drop(peers_.begin()->first);
    }
    // The socket file is removed only if this object bound it, so a server that never listened
    // leaves another copy's file alone. The notifier goes before the descriptor it watches is
    // closed.
    if (listening_ >= 0) {
        delete notifier_;
        notifier_ = nullptr;
        ::close(listening_);
        listening_ = -1;
        FileStore::remove(name_);
    }
}

bool FileHandOverServer::listen(const QString& name) {
    close();
    sockaddr_un address{};
    if (!AddressOf(name, address)) {
        return false;
    }
    // bind creates the socket file but not the folder it lies in.
    QDir().mkpath(QFileInfo(name).absolutePath());
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
        return false;
    }
    // Called up to twice: bind fails with EADDRINUSE when the file exists, even if nobody listens
    // on it, so the file is removed and the bind repeated.
    const auto bindTo = [&] {
        return bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    };
    // A socket left behind by a copy that crashed: nobody else listens while the lock is held.
    if (!bindTo() && (errno != EADDRINUSE || !FileStore::remove(name) || !bindTo())) {
        ::close(descriptor);
        return false;
    }
    // Only this user may connect (the runtime folder is the user's alone as well).
    if (chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(descriptor, 4) != 0) {
        ::close(descriptor);
        FileStore::remove(name);
        return false;
    }
    // The members are set only when every step has succeeded, so close() finds either a complete
    // listener or none.
    listening_ = descriptor;
    name_ = name;
    notifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FileHandOverServer::accept);
    return true;
}

void FileHandOverServer::accept() {
    // One activation may stand for several waiting connections; the non-blocking accept4 fails
    // once the queue is empty.
    for (;;) {
        const int descriptor = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            return;
        }
        if (!PeerIsThisUser(descriptor)) {
            ::close(descriptor);
            continue;
        }
        auto peer = std::make_unique<Peer>();
        peer->notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        // The handlers hold the descriptor and not the Peer, since read() and drop() look it up
        // and do nothing when it is gone.
        connect(peer->notifier, &QSocketNotifier::activated, this,
                [this, descriptor] { read(descriptor); });
        peer->patience = new QTimer(this);
        peer->patience->setSingleShot(true);
        connect(peer->patience, &QTimer::timeout, this, [this, descriptor] { drop(descriptor); });
        // Never restarted, so the limit covers the whole request and not the pause between two
        // pieces.
        peer->patience->start(kPatienceMs);
        // Entered before read() is called, which would otherwise not find the peer. Reading at
        // once takes a request that has already arrived.
        peers_[descriptor] = std::move(peer);
        read(descriptor);
    }
}

void FileHandOverServer::drop(int descriptor) {
    const auto found = peers_.find(descriptor);
    if (found == peers_.end()) {
        return;
    }
    // Deleted later: this may run from one of their own signals.
    found->second->notifier->setEnabled(false);
    found->second->notifier->deleteLater();
    found->second->patience->stop();
    found->second->patience->deleteLater();
    // This frees the Peer and its buffer, so references into it end here. The descriptor is closed
    // last, as the system may give its number to the next connection.
    peers_.erase(found);
    ::close(descriptor);
}

void FileHandOverServer::read(int descriptor) {
    const auto found = peers_.find(descriptor);
    if (found == peers_.end()) {
        return;
    }
    QByteArray& received = found->second->received;
    for (;;) {
        char chunk[4096];
        // Room is at least one byte, since the loop ends at kLongest; with 16000 bytes held it is
        // 384. A recv of zero bytes would look like a closed connection.
        const qsizetype room = std::min<qsizetype>(sizeof(chunk), kLongest - received.size());
        const ssize_t got = recv(descriptor, chunk, static_cast<std::size_t>(room), 0);
        if (got > 0) {
            received.append(chunk, static_cast<qsizetype>(got));
            if (received.contains('\n') || received.size() >= kLongest) {
                break;
            }
            continue;
        }
        // What has come so far stays in the Peer, and the notifier calls again when there is more.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return; // more to come
        }
        drop(descriptor); // the peer is gone before its line end
        return;
    }
    // Without a line end within kLongest this is -1, which gives an empty name and so a refusal.
    // Bytes after the line end are ignored.
    const qsizetype end = received.indexOf('\n');
    // The name travels percent-encoded, so that one holding a line end arrives whole.
    const QString file =
        end < 0 ? QString()
                : QString::fromUtf8(QByteArray::fromPercentEncoding(received.left(end)));
    // A relative name would be resolved against this process's folder, not the sender's. The peer
    // gets no answer, only the close, and HandOverFile returns false.
    if (file.isEmpty() || QDir::isRelativePath(file)) {
        drop(descriptor);
        return;
    }
    // The answer is a few bytes on a fresh socket: it goes into the socket's buffer at once.
    send(descriptor, kTaken.constData(), static_cast<std::size_t>(kTaken.size()), MSG_NOSIGNAL);
    // `received` is gone after this; `file` is a copy of its own and can be captured below.
    drop(descriptor);
    // Opened from the event loop, so that the peer is answered before Open's boxes show.
    QTimer::singleShot(0, this, [this, file] { open_(file); });
}

bool HandOverFile(const QString& name, const QString& file, int timeoutMs) {
    sockaddr_un address{};
    if (name.isEmpty() || !AddressOf(name, address)) {
        return false;
    }
    // Made absolute here, where the caller's working folder applies. Slashes stay as they are:
    // "/tmp/a b.rmn" travels as "/tmp/a%20b.rmn" and a line feed.
    const QByteArray request =
        QFileInfo(file).absoluteFilePath().toUtf8().toPercentEncoding("/") + '\n';
    if (request.size() > FileHandOverServer::kLongest) {
        return false;
    }
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // A full queue of connections (EAGAIN) is tried again until the time is up.
    bool connected = false;
    while (!connected && clock.elapsed() < timeoutMs) {
        connected =
            connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        // Errors such as a missing socket file or a refused connection mean that nobody listens,
        // so waiting would not help.
        if (!connected && errno != EAGAIN && errno != EINTR) {
            break;
        }
        if (!connected) {
            usleep(10000);
        }
    }
    bool taken = false;
    if (connected) {
        qsizetype sent = 0;
        while (sent < request.size() && WaitFor(descriptor, POLLOUT, clock, timeoutMs)) {
            const ssize_t wrote =
                send(descriptor, request.constData() + sent,
                     static_cast<std::size_t>(request.size() - sent), MSG_NOSIGNAL);
            if (wrote < 0 && errno != EAGAIN && errno != EINTR) {
                break;
            }
            // A send may take only part of the request; the next round goes on from there, and a
            // failed try that may be repeated adds nothing.
            sent += wrote > 0 ? wrote : 0;
        }
        QByteArray answer;
        // Ends at the six bytes of kTaken, at the deadline, or when the server closes without
        // having taken the file.
        while (sent == request.size() && answer.size() < kTaken.size() &&
               WaitFor(descriptor, POLLIN, clock, timeoutMs)) {
            char chunk[8];
            const ssize_t got = recv(descriptor, chunk, sizeof(chunk), 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                break;
            }
            answer.append(chunk, got > 0 ? static_cast<qsizetype>(got) : 0);
        }
        taken = answer == kTaken;
    }
    ::close(descriptor);
    return taken;
}
