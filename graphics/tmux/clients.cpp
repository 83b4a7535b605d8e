// Writing to the terminals of tmux's clients, around tmux.
#include "graphics/tmux/clients.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "graphics/tmux/command.h"
#include "graphics/tmux/pane.h"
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

bool pane_id(std::string_view pane) {
    if (pane.size() < 2 || pane[0] != '%') return false;
    for (const char c : pane.substr(1))
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

bool multiplexer_termname(std::string_view name) {
    return name.substr(0, 4) == "tmux" || name.substr(0, 6) == "screen";
}

std::string tmux_shown_pane_format(std::string_view pane, std::string_view facts) {
    if (!pane_id(pane)) return {};
    // The panes of the client's window, and of those the one asked about.
    return "#{P:#{?#{==:#{pane_id}," + std::string(pane) + "}," + std::string(facts) + ",}}";
}

std::string tmux_pane_client_condition(std::string_view pane) {
    if (!pane_id(pane)) return {};
    // Every window of the client's session, and every pane of those.
    return "#{W:" + tmux_shown_pane_format(pane, "1") + "}";
}

std::string tmux_pane_clients_format(std::string_view pane) {
    if (!pane_id(pane)) return {};
    return "#{?" + tmux_pane_client_condition(pane) + "," + tmux_client_format + ",}";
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
        if (blank == nullptr || multiplexer_termname(line)) return;
        const char *tty = blank + 1;
        if (std::strncmp(tty, "/dev/", 5) != 0) return;
        write_to_tty(tty, bytes);
    });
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
        if (multiplexer_termname(line) || std::strncmp(tty, "/dev/", 5) != 0 ||
            ::stat(tty, &st) != 0 || st.st_ctim.tv_sec != decimal(sec) ||
            st.st_ctim.tv_nsec != decimal(nsec))
            return;
        write_to_tty(tty, bytes);
    });
}

void write_to_tmux_clients(std::string_view bytes) {
    const std::string format = tmux_pane_clients_format(tmux_pane_id());
    std::string clients;
    if (format.empty() || !run_tmux({"list-clients", "-F", format.c_str()}, clients)) return;
    write_to_image_clients(clients.data(), clients.size(), bytes);
}

bool tmux_client_attached() {
    const std::string format = tmux_pane_clients_format(tmux_pane_id());
    std::string clients;
    if (format.empty() || !run_tmux({"list-clients", "-F", format.c_str()}, clients)) return false;
    return clients.find_first_not_of('\n') != std::string::npos;
}

} // namespace graphics
