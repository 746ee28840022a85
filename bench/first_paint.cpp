// qz4t-first-paint: starts a program and times, from just before it is started, the first
// mapping of its window and the first drawing into it, as the X server sees them: the root
// window's substructure (CreateNotify, MapNotify) and the Damage extension on every window the
// program makes at the top. Nothing runs inside the program timed, and nothing is polled.
//
//   qz4t-first-paint [--settle MS] [--timeout MS] PROGRAM [ARGS...]
//
// Prints one line on its standard output,
//   map_ms=12.3 paint_ms=14.5 rss_kib=29012
// the milliseconds from before fork() to the MapNotify and to the first DamageNotify of the
// program's window (the first top-level window mapped whose _NET_WM_PID is the program's), and
// the program's resident memory (VmRSS) MS milliseconds after that paint (1500 by default).
// The program is then ended (SIGTERM, SIGKILL after a second). Exit code 1 when no window was
// painted within the time-out (10 s by default) or the display cannot be used.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

long RssKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The _NET_WM_PID of `window`; 0 when it has none.
uint32_t WindowPid(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t netWmPid) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) != 4) {
        return 0;
    }
    uint32_t pid = 0;
    std::memcpy(&pid, xcb_get_property_value(reply.get()), 4);
    return pid;
}

void End(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: qz4t-first-paint [--settle MS] [--timeout MS] PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    int settleMs = 1500;
    int timeoutMs = 10000;
    int first = 1;
    while (first + 1 < argc && argv[first][0] == '-') {
        if (std::strcmp(argv[first], "--settle") == 0) {
            settleMs = std::atoi(argv[first + 1]);
        } else if (std::strcmp(argv[first], "--timeout") == 0) {
            timeoutMs = std::atoi(argv[first + 1]);
        } else {
            return Usage();
        }
        first += 2;
    }
    if (first >= argc) {
        return Usage();
    }

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "qz4t-first-paint: cannot open the display\n");
        return 1;
    }
    const xcb_query_extension_reply_t* damageExtension =
        xcb_get_extension_data(connection, &xcb_damage_id);
    if (damageExtension == nullptr || !damageExtension->present) {
        std::fprintf(stderr, "qz4t-first-paint: the display has no Damage extension\n");
        return 1;
    }
    std::free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1),
                                             nullptr));
    const uint8_t damageNotify = damageExtension->first_event + XCB_DAMAGE_NOTIFY;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t netWmPid = Atom(connection, "_NET_WM_PID");
    xcb_flush(connection);

    const double start = NowMs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return 1;
    }
    if (pid == 0) {
        execvp(argv[first], argv + first);
        std::perror(argv[first]);
        _exit(127);
    }

    // Every window made at the top gets a damage object from its creation on, so that no
    // drawing is missed; the program's window is known once it is mapped.
    std::map<xcb_damage_damage_t, xcb_window_t> damages;
    xcb_window_t shown = XCB_WINDOW_NONE;
    double mapMs = -1;
    double paintMs = -1;
    const int fd = xcb_get_file_descriptor(connection);
    while (paintMs < 0) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (event == nullptr) {
            const double left = start + timeoutMs - NowMs();
            if (left <= 0 || xcb_connection_has_error(connection)) {
                break;
            }
            pollfd wait{fd, POLLIN, 0};
            poll(&wait, 1, static_cast<int>(left < 100 ? left : 100) + 1);
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                std::fprintf(stderr, "qz4t-first-paint: %s ended before its first paint\n",
                             argv[first]);
                return 1;
            }
            continue;
        }
        const double at = NowMs();
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (created->parent == root) {
                const xcb_damage_damage_t damage = xcb_generate_id(connection);
                xcb_damage_create(connection, damage, created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                damages[damage] = created->window;
                xcb_flush(connection);
            }
        } else if (type == XCB_MAP_NOTIFY && shown == XCB_WINDOW_NONE) {
            const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (mapped->event == root && !mapped->override_redirect &&
                WindowPid(connection, mapped->window, netWmPid) == static_cast<uint32_t>(pid)) {
                shown = mapped->window;
                mapMs = at - start;
            }
        } else if (type == damageNotify && shown != XCB_WINDOW_NONE) {
            const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            if (damages[damaged->damage] == shown) {
                paintMs = at - start;
            }
        }
        std::free(event);
    }
    if (paintMs < 0) {
        std::fprintf(stderr, "qz4t-first-paint: no window of %s was painted\n", argv[first]);
        End(pid);
        return 1;
    }
    usleep(static_cast<useconds_t>(settleMs) * 1000);
    const long rss = RssKib(pid);
    End(pid);
    std::printf("map_ms=%.2f paint_ms=%.2f rss_kib=%ld\n", mapMs, paintMs, rss);
    xcb_disconnect(connection);
    return 0;
}
