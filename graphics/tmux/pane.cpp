#include "graphics/tmux/pane.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "graphics/tmux/command.h"
#include "services/environment.h"

namespace graphics {

namespace {

// Whether the server of the TMUX value `tmux` (its socket's path first) is
// not there: no socket, or it refuses. A slow server and a socket path too
// long do not count.
bool tmux_server_gone(const char *tmux) {
    const std::string_view value = tmux != nullptr ? tmux : "";
    const std::string_view path = value.substr(0, value.find(','));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A unix socket connects or fails at once; a full backlog (EAGAIN) is a
    // server that runs.
    const int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    const int error = result == 0 ? 0 : errno;
    ::close(fd);
    return error == ECONNREFUSED || error == ENOENT || error == ENOTDIR;
}

} // namespace

const std::string &tmux_pane_id() {
    tmux_pane_facts &pane = pane_facts_part();
    std::call_once(pane.read, [&pane] {
        if (services::variable_set("TMUX") && services::variable_set("TMUX_PANE"))
            pane.id = std::getenv("TMUX_PANE");
    });
    return pane.id;
}

tmux_pane_check check_tmux_pane() {
    tmux_pane_facts &facts = pane_facts_part();
    if (facts.answer) return *facts.answer;
    const std::string &pane = tmux_pane_id();
    std::string pane_tty;
    char own[PATH_MAX];
    // Unasked or unanswered: a server that is gone is no tmux in between;
    // one that runs may be.
    if (!pane.empty() && run_tmux({"display", "-p", "-t", pane.c_str(), "#{pane_tty}"}, pane_tty) &&
        !pane_tty.empty())
        facts.answer = ::ttyname_r(STDOUT_FILENO, own, sizeof own) == 0 && pane_tty == own
                           ? tmux_pane_check::ours
                           : tmux_pane_check::foreign;
    else if (tmux_server_gone(std::getenv("TMUX")))
        facts.answer = tmux_pane_check::gone;
    else
        facts.answer = pane.empty() ? tmux_pane_check::none : tmux_pane_check::unknown;
    return *facts.answer;
}

bool inside_tmux() {
    return check_tmux_pane() == tmux_pane_check::ours;
}

} // namespace graphics
