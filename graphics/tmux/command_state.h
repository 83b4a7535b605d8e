// What the running of tmux keeps for the run (tmux/command.cpp): the tmux
// found, held open, and how it answered lately. The main thread and the
// tmux watch both run tmux.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace graphics {

struct tmux_runner {
    std::once_flag looked; // PATH was searched (tmux_find)
    std::string path;      // the tmux found then, "" for none; set once
    // That file, opened then (O_PATH, close-on-exec) and held to the end of
    // the run (-1: it could not be), and its /proc/self/fd name ("" where
    // that does not run it: no /proc). Set once.
    int fd = -1;
    std::string by_fd;
    // After a command outlived its deadline, tmux is in doubt: questions
    // fail at once until quiet_until (monotonic ns), then one question at a
    // time (trying) tries it again; overdue counts the overdue tries in a
    // row (0: tmux answers), each doubling the quiet time.
    std::atomic<int> overdue{0};
    std::atomic<long long> quiet_until{0};
    std::atomic<bool> trying{false};
};

// The runner of this run (a part of the tmux part's state).
tmux_runner &tmux_runner_part();

} // namespace graphics
