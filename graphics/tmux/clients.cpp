#include "graphics/tmux/clients.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "graphics/detect/multiplexer.h"
#include "services/monotonic_clock.h"

namespace graphics {

namespace {

constexpr int write_deadline_ms = 250; // write_to_tty's

// The change time of `tty` in ns, 0 when there is none.
unsigned long long change_time(const char *tty) {
    struct stat st {};
    if (::stat(tty, &st) != 0) return 0;
    return static_cast<unsigned long long>(st.st_ctim.tv_sec) * 1'000'000'000ULL +
           static_cast<unsigned long long>(st.st_ctim.tv_nsec);
}

// What a client's line says of its terminal by its name and version reply.
enum class naming { terminal, multiplexer, none };

// Takes `line` ("termname tty termtype", with " ctime" after it when
// `recorded`) apart in place: returns its tty, null when it names none or
// one whose change time is not the recorded one.
const char *take_apart(char *line, bool recorded, naming &named) {
    char *tty = std::strchr(line, ' ');
    char *type = tty == nullptr ? nullptr : std::strchr(tty + 1, ' ');
    if (type == nullptr || std::strncmp(tty + 1, "/dev/", 5) != 0) return nullptr;
    *tty++ = '\0';
    *type++ = '\0';
    if (recorded) {
        char *stamp = std::strrchr(type, ' ');
        if (stamp == nullptr) return nullptr;
        *stamp++ = '\0';
        unsigned long long ns = 0;
        for (; *stamp >= '0' && *stamp <= '9'; ++stamp)
            ns = ns * 10 + static_cast<unsigned long long>(*stamp - '0');
        if (ns == 0 || *stamp != '\0' || ns != change_time(tty)) return nullptr;
    }
    if (names_multiplexer(line) || names_multiplexer(type))
        named = naming::multiplexer;
    else
        named = *type == '\0' ? naming::none : naming::terminal;
    return tty;
}

// Calls `each(line, tty, named)` for each client of `list`, taken apart in
// a copy on the stack (a longer line is cut): no allocation.
template <typename Each> void each_line(std::string_view list, bool recorded, Each each) {
    while (!list.empty()) {
        const std::string_view whole = list.substr(0, list.find('\n'));
        list = whole.size() < list.size() ? list.substr(whole.size() + 1) : std::string_view();
        char line[512];
        line[whole.copy(line, sizeof line - 1)] = '\0';
        naming named = naming::none;
        if (const char *tty = take_apart(line, recorded, named)) each(whole, tty, named);
    }
}

// Calls `each(tty, multiplexer)` for each client the guardian goes by.
template <typename Each>
void each_client(std::string_view now, std::string_view at_start, Each each) {
    const bool recorded = now.find_first_not_of('\n') == std::string_view::npos;
    const auto of_start = [&](const char *tty) {
        bool found = false;
        each_line(at_start, true, [&](std::string_view, const char *other, naming) {
            found = found || std::strcmp(other, tty) == 0;
        });
        return found;
    };
    each_line(recorded ? at_start : now, recorded,
              [&](std::string_view, const char *tty, naming named) {
                  each(tty, named == naming::multiplexer ||
                                (named == naming::none && !recorded && !of_start(tty)));
              });
}

} // namespace

std::string tmux_pane_clients_format(std::string_view pane) {
    const std::string holds = tmux_shown_pane_format(pane, "1");
    if (holds.empty()) return {};
    // Not empty for a client with a window of its session that holds the pane.
    return "#{?#{W:" + holds +
           "},#{?client_control_mode,,#{client_termname} #{client_tty} #{client_termtype}},}";
}

std::string record_clients(std::string_view list) {
    std::string out;
    each_line(list, false, [&](std::string_view line, const char *tty, naming) {
        const unsigned long long ns = change_time(tty);
        if (ns != 0) out.append(line).append(" ").append(std::to_string(ns)).append("\n");
    });
    return out;
}

bool lists_multiplexer(std::string_view now, std::string_view at_start) {
    bool found = false;
    each_client(now, at_start,
                [&](const char *, bool multiplexer) { found = found || multiplexer; });
    return found;
}

void write_to_tty(const char *tty, std::string_view bytes) {
    const int fd = ::open(tty, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    const long long end_ms = services::monotonic_ms() + write_deadline_ms;
    pollfd p{fd, POLLOUT, 0};
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        const long long left_ms = end_ms - services::monotonic_ms();
        if ((n < 0 && errno != EAGAIN) || left_ms <= 0 ||
            ::poll(&p, 1, static_cast<int>(left_ms)) <= 0)
            break;
    }
    ::close(fd);
}

void write_to_pane_clients(const std::vector<tmux_client> &clients, std::string_view bytes) {
    const std::vector<long> judged = judged_clients();
    for (const tmux_client &c : clients)
        if (of_pane_on_terminal(c) && takes_images(c, judged) && c.tty.compare(0, 5, "/dev/") == 0)
            write_to_tty(c.tty.c_str(), bytes);
}

void write_to_listed_clients(std::string_view now, std::string_view at_start,
                             std::string_view bytes) {
    each_client(now, at_start, [&](const char *tty, bool multiplexer) {
        if (!multiplexer) write_to_tty(tty, bytes);
    });
}

} // namespace graphics
