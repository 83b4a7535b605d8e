// Running tmux: its path, found once; the tmux command, its output, and
// how a stalled server is tried again.
#include "graphics/tmux/command.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "graphics/tmux/command_state.h"
#include "services/child_process.h"
#include "services/monotonic_clock.h"

namespace graphics {

namespace {

tmux_runner &runner() {
    return tmux_runner_part();
}

std::string search_path() {
    const char *path = std::getenv("PATH");
    std::string dirs = path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    while (from <= dirs.size()) {
        std::size_t colon = dirs.find(':', from);
        if (colon == std::string::npos) colon = dirs.size();
        // An empty entry is the current directory.
        std::string candidate =
            colon > from ? dirs.substr(from, colon - from) : std::string(1, '.');
        candidate += "/tmux";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        from = colon + 1;
    }
    return {};
}

} // namespace

void tmux_find() {
    std::call_once(runner().looked, [] { runner().path = search_path(); });
}

const std::string &tmux_path() {
    tmux_find();
    return runner().path;
}

bool tmux_unresponsive() {
    return runner().overdue.load() > 0;
}

bool run_tmux(std::initializer_list<const char *> args, std::string &output) {
    output.clear();
    const std::string &path = tmux_path();
    if (path.empty()) return false;
    tmux_runner &r = runner();
    // In doubt: nothing until the quiet time is over, then one try at a
    // time.
    const bool in_doubt = r.overdue.load() > 0;
    if (in_doubt && (services::monotonic_ns() < r.quiet_until.load() || r.trying.exchange(true)))
        return false;
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>("tmux"));
    for (const char *a : args)
        argv.push_back(const_cast<char *>(a));
    argv.push_back(nullptr);
    // tmux's answers here are a line or a few: what is beyond this is not
    // an answer to any of the questions asked.
    char text[8192];
    std::size_t size = 0;
    const int status = services::run_bounded(path.c_str(), argv.data(), text, sizeof text, &size,
                                             tmux_deadline_ms);
    if (status == services::run_overdue) {
        const int in_row = std::min(r.overdue.load() + 1, 8);
        const long long quiet_ms =
            std::min<long long>(tmux_longest_quiet_ms, tmux_quiet_ms * (1LL << (in_row - 1)));
        r.quiet_until.store(services::monotonic_ns() + quiet_ms * 1'000'000);
        r.overdue.store(in_row);
    } else {
        r.overdue.store(0);
    }
    if (in_doubt) r.trying.store(false);
    output.assign(text, size);
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return status == 0;
}

} // namespace graphics
