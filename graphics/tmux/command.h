// Running the program's own tmux with a deadline: a hung tmux or a stalled
// server costs a bounded wait and leaves no process behind.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>

namespace graphics {

// tmux answers in a few milliseconds, on a loaded machine a few hundred.
constexpr int tmux_deadline_ms = 1500;

// After an overdue command questions fail at once this long, doubled by each
// overdue try in a row up to the longest.
constexpr int tmux_quiet_ms = 1000;
constexpr int tmux_longest_quiet_ms = 8000;

// Looks for tmux on PATH, once (graphics_start), and holds the file found
// open: every later run executes that file, even once it is off PATH or
// replaced.
void tmux_find();

// What runs the tmux found ("" for none), as services::held_program_name
// names it: its path while that names the file found, else /proc/self/fd's.
const std::string &tmux_path();

// The tmux found, for a process forked to run it later (the guardian), which
// keeps `fd` open.
void tmux_held(std::string &path, int &fd, std::string &by_fd);

// Runs tmux with `args`; its output without the last line feed. False when
// it could not run, failed, or outlived tmux_deadline_ms: then it is killed
// and questions fail at once for the quiet time, then one at a time tries
// tmux again (a stall costs one deadline, not one per question).
bool run_tmux(std::initializer_list<const char *> args, std::string &output);

// Calls `each` with every line of `output`, without its line feed.
template <typename Each> void each_output_line(std::string_view output, Each each) {
    for (std::size_t from = 0, end = 0; from < output.size(); from = end + 1) {
        end = std::min(output.find('\n', from), output.size());
        each(output.substr(from, end - from));
    }
}

// What running tmux keeps for the run (tmux_state.h). The main thread and
// the watch both run tmux.
struct tmux_runner {
    std::once_flag looked;                 // PATH was searched; the rest is set then
    std::string path;                      // the tmux found, "" for none
    int fd = -1;                           // that file, held open (O_PATH, close-on-exec), -1: none
    std::string by_fd;                     // its /proc/self/fd name, "" where that does not run it
    std::atomic<int> quiet_ms{0};          // after the latest overdue try; 0: tmux answers
    std::atomic<long long> quiet_until{0}; // its end, monotonic ns
    std::atomic<bool> trying{false};       // a question tries tmux again after it
};
tmux_runner &tmux_runner_part();

} // namespace graphics
