#pragma once
// A file given to a second start of the utility is handed to the copy already running, which
// opens it as File > Open does; the second copy then ends without a word. The two meet on a
// Unix socket in the per-user runtime folder, beside the single-instance lock: only this
// user's processes may connect (the socket's permissions, and the peer's user is checked), and
// a request is one absolute file name of bounded length and a line end. Plain sockets watched
// by the event loop: the window needs no network library for it.

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

class FileHandOverServer : public QObject {
    Q_OBJECT
public:
    // The longest request taken; anything longer is cut off unread.
    static constexpr int kLongest = 16 * 1024;
    // A peer that has not sent its request by then is cut off.
    static constexpr int kPatienceMs = 5000;

    // `open` gets each handed-over file (from the event loop, after the answer has been sent).
    explicit FileHandOverServer(std::function<void(const QString&)> open,
                                QObject* parent = nullptr);
    ~FileHandOverServer() override;

    // Listens under `name` (a path), replacing a socket a crashed copy left there: only the
    // copy that holds the single-instance lock listens. False when it cannot.
    bool listen(const QString& name);

private:
    struct Peer;
    void accept();
    void read(int descriptor);
    void drop(int descriptor);
    void close();

    std::function<void(const QString&)> open_;
    int listening_ = -1;
    QString name_;
    QSocketNotifier* notifier_ = nullptr;
    std::map<int, std::unique_ptr<Peer>> peers_;
};

// The second start's side: hands `file` over under `name` and waits (at most `timeoutMs`) for
// the running copy to take it. False when no copy took it.
bool HandOverFile(const QString& name, const QString& file, int timeoutMs = 3000);

// Whether the process at the other end of the connected local socket `descriptor` is this
// user's.
bool PeerIsThisUser(qintptr descriptor);
