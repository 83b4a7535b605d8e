#include "graphics/tmux/presence.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "graphics/tmux/command.h"
#include "graphics/tmux/pane.h"
#include "services/environment.h"

namespace graphics {

bool tmux_server_gone(const char *tmux) {
    if (tmux == nullptr) return false;
    const std::string_view value(tmux);
    const std::string_view path = value.substr(0, value.find(','));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A unix socket connects or fails at once; without blocking, a server
    // whose backlog is full says EAGAIN: it runs.
    const int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    const int error = result == 0 ? 0 : errno;
    ::close(fd);
    return error == ECONNREFUSED || error == ENOENT || error == ENOTDIR;
}

tmux_pane_check check_tmux_pane() {
    pane_presence &kept = presence_part();
    if (kept.checked) return kept.answer;
    tmux_pane_check answer = tmux_pane_check::none;
    const std::string &pane = tmux_pane_id();
    if (pane.empty()) {
        // TMUX alone (TMUX_PANE unset) still says that tmux may be between,
        // unless its server is gone.
        if (services::variable_set("TMUX") && tmux_server_gone(std::getenv("TMUX")))
            answer = tmux_pane_check::gone;
    } else {
        std::string pane_tty;
        char own[PATH_MAX];
        const bool own_known = ::ttyname_r(STDOUT_FILENO, own, sizeof own) == 0;
        if (!run_tmux({"display", "-p", "-t", pane.c_str(), "#{pane_tty}"}, pane_tty) ||
            pane_tty.empty())
            // Not answered: a server that is gone is no tmux between this
            // program and the terminal; one that runs may be.
            answer = tmux_server_gone(std::getenv("TMUX")) ? tmux_pane_check::gone
                                                           : tmux_pane_check::unknown;
        else if (own_known && pane_tty == own)
            answer = tmux_pane_check::ours;
        else
            answer = tmux_pane_check::foreign;
    }
    kept.checked = true;
    kept.answer = answer;
    return answer;
}

bool inside_tmux() {
    return check_tmux_pane() == tmux_pane_check::ours;
}

} // namespace graphics
