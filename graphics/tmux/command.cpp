/*
 * Finds the tmux program once, holds its file open and runs it under a deadline. The other
 * functions go through tmux_find first, so the runner's path and descriptor are set before they
 * are read. After an overdue run, the atomics in the shared runner make run_tmux refuse questions
 * for a while, then let one through to probe.
 */
#include "graphics/tmux/command.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "services/child_process.h"
#include "services/monotonic_clock.h"

namespace graphics {

void tmux_find() {
    tmux_runner &r = tmux_runner_part();
    std::call_once(r.looked, [&r] {
        // An empty entry of PATH is the current directory.
        const char *path = std::getenv("PATH");
        const std::string_view dirs =
            path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
        // Going on while from equals the size makes a trailing colon an empty entry: "/bin:" gives
        // /bin/tmux, then ./tmux.
        for (std::size_t from = 0; from <= dirs.size() && r.path.empty();) {
            const std::size_t colon = std::min(dirs.find(':', from), dirs.size());
            std::string candidate(colon > from ? dirs.substr(from, colon - from) : ".");
            candidate += "/tmux";
            if (::access(candidate.c_str(), X_OK) == 0) r.path = std::move(candidate);
            from = colon + 1;
        }
        r.fd = r.path.empty() ? -1 : ::open(r.path.c_str(), O_PATH | O_CLOEXEC);
        r.by_fd = r.fd < 0 ? "" : services::by_fd_path(r.fd);
        if (::access(r.by_fd.c_str(), X_OK) != 0) r.by_fd.clear();
    });
}

const std::string &tmux_path() {
    tmux_find();
    const tmux_runner &r = tmux_runner_part();
    // Pointers are compared here, not text: r.path is chosen only when its own pointer comes back.
    return services::held_program_name(r.path.c_str(), r.fd, r.by_fd.c_str()) == r.path.c_str()
               ? r.path
               : r.by_fd;
}

void tmux_held(std::string &path, int &fd, std::string &by_fd) {
    tmux_find();
    const tmux_runner &r = tmux_runner_part();
    path = r.path;
    fd = r.fd;
    by_fd = r.by_fd;
}

bool run_tmux(std::initializer_list<const char *> args, std::string &output) {
    output.clear();
    const std::string &path = tmux_path();
    if (path.empty()) return false;
    tmux_runner &r = tmux_runner_part();
    const bool in_doubt = r.quiet_ms.load() > 0;
    // The quiet time is tested first, so a question it refuses never sets trying, which nobody
    // would then clear.
    if (in_doubt && (services::monotonic_ns() < r.quiet_until.load() || r.trying.exchange(true)))
        return false;
    std::vector<const char *> argv{"tmux"};
    argv.insert(argv.end(), args);
    argv.push_back(nullptr);
    // tmux's answers here are a few lines: more is no answer to them.
    char text[8192];
    std::size_t size = 0;
    const int status = services::run_bounded(path.c_str(), const_cast<char *const *>(argv.data()),
                                             text, sizeof text, &size, tmux_deadline_ms);
    // Overdue tries in a row give 1000, 2000, 4000, then 8000 ms each; any other status, a failure
    // included, gives 0 and ends the doubt.
    const int quiet_ms =
        status == services::run_overdue
            ? std::min(tmux_longest_quiet_ms, std::max(tmux_quiet_ms, 2 * r.quiet_ms.load()))
            : 0;
    // Stored before quiet_ms, so that a thread seeing the first doubt also finds its end.
    r.quiet_until.store(services::monotonic_ns() + quiet_ms * 1'000'000LL);
    r.quiet_ms.store(quiet_ms);
    if (in_doubt) r.trying.store(false);
    output.assign(text, size);
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return status == 0;
}

} // namespace graphics
