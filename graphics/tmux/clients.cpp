#include "graphics/tmux/clients.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "graphics/detect/multiplexer.h"
#include "graphics/tmux/command.h"
#include "services/monotonic_clock.h"

namespace graphics {

namespace {

// A decimal number written by record_clients (no sign), -1 for anything
// else. Async-signal-safe.
long long decimal(const char *text) {
    if (*text == '\0') return -1;
    long long v = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9' || v > 100'000'000'000'000LL) return -1;
        v = v * 10 + (*text - '0');
    }
    return v;
}

// Calls `each(line)` for each line of [list, list + size), the line copied
// into a buffer of its own and ended by a NUL (a longer line is cut).
// Async-signal-safe: no allocation.
template <typename Each> void each_line(const char *list, std::size_t size, Each each) {
    char line[512];
    std::size_t n = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i < size && list[i] != '\n') {
            if (n + 1 < sizeof line) line[n++] = list[i];
            continue;
        }
        line[n] = '\0';
        n = 0;
        each(line);
    }
}

} // namespace

std::string tmux_pane_clients_format(std::string_view pane) {
    const std::string holds = tmux_shown_pane_format(pane, "1");
    if (holds.empty()) return {};
    // Not empty for a client with a window of its session that holds the pane.
    return "#{?#{W:" + holds + "},#{?client_control_mode,,#{client_termname} #{client_tty}},}";
}

void write_to_tty(const char *tty, std::string_view bytes) {
    const int fd = ::open(tty, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    const long long end_ns = services::monotonic_ns() + client_write_deadline_ms * 1'000'000LL;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) break;
        const long long left_ns = end_ns - services::monotonic_ns();
        if (left_ns <= 0) break;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left_ns / 1'000'000) + 1) <= 0) break;
    }
    ::close(fd);
}

void write_to_image_clients(const char *list, std::size_t size, std::string_view bytes) {
    each_line(list, size, [&](char *line) {
        // "xterm-kitty /dev/pts/3": the terminal's kind, a blank, its path.
        const char *blank = std::strchr(line, ' ');
        if (blank == nullptr || names_multiplexer(line)) return;
        const char *tty = blank + 1;
        if (std::strncmp(tty, "/dev/", 5) != 0) return;
        write_to_tty(tty, bytes);
    });
}

void write_to_pane_clients(const std::vector<tmux_client> &clients, std::string_view bytes) {
    const std::vector<long> judged = judged_clients();
    for (const tmux_client &c : clients)
        if (of_pane_on_terminal(c) && takes_images(c, judged) && c.tty.compare(0, 5, "/dev/") == 0)
            write_to_tty(c.tty.c_str(), bytes);
}

std::string record_clients(std::string_view list) {
    std::string out;
    each_output_line(list, [&](std::string_view text) {
        const std::string line(text);
        const std::size_t blank = line.find(' ');
        struct stat st {};
        if (blank == std::string::npos || ::stat(line.c_str() + blank + 1, &st) != 0) return;
        out += line + " " + std::to_string(st.st_ctim.tv_sec) + " " +
               std::to_string(st.st_ctim.tv_nsec) + "\n";
    });
    return out;
}

void write_to_recorded_clients(const char *list, std::size_t size, std::string_view bytes) {
    each_line(list, size, [&](char *line) {
        // "termname tty seconds nanoseconds", taken apart in place.
        char *tty = std::strchr(line, ' ');
        if (tty == nullptr) return;
        *tty++ = '\0';
        char *sec = std::strchr(tty, ' ');
        if (sec == nullptr) return;
        *sec++ = '\0';
        char *nsec = std::strchr(sec, ' ');
        if (nsec == nullptr) return;
        *nsec++ = '\0';
        struct stat st {};
        if (names_multiplexer(line) || std::strncmp(tty, "/dev/", 5) != 0 ||
            ::stat(tty, &st) != 0 || st.st_ctim.tv_sec != decimal(sec) ||
            st.st_ctim.tv_nsec != decimal(nsec))
            return;
        write_to_tty(tty, bytes);
    });
}

} // namespace graphics
