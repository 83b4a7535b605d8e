// Running the program's own tmux as a command, always with a deadline: a
// tmux that hangs, or a server that stopped answering, costs a bounded wait
// and leaves no process behind.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace graphics {

// How long one tmux command may take. tmux answers in a few milliseconds;
// a loaded machine may take a few hundred.
constexpr int tmux_deadline_ms = 1500;

// After an overdue command, how long questions fail at once before tmux is
// tried again; each overdue try in a row doubles it, up to the longest.
constexpr int tmux_quiet_ms = 1000;
constexpr int tmux_longest_quiet_ms = 8000;

// Looks for tmux on PATH, once: the tmux found then is the one used to the
// end of the run (tmux taken off PATH later still gets its option put
// back). graphics_start calls it; every run of tmux looks it up first.
void tmux_find();

// The path of the tmux found ("" when there is none).
const std::string &tmux_path();

// Runs tmux with `args`, standard input and errors on /dev/null, and returns
// its output with the last line feed removed. False when it could not run,
// failed, or did not end within tmux_deadline_ms: then it is killed, and
// the questions of the next tmux_quiet_ms fail at once; after that one
// question at a time tries tmux again (the others meanwhile fail at once).
// So a stalled server costs one deadline per stall and per quiet time, never
// one per question, and tmux is followed again once it answers.
bool run_tmux(std::initializer_list<const char *> args, std::string &output);

// Calls `each` with every line of a command's output (run_tmux's), the line
// feed left off; the last line may have none.
template <typename Each> void each_output_line(std::string_view output, Each each) {
    std::size_t from = 0;
    while (from < output.size()) {
        std::size_t end = output.find('\n', from);
        if (end == std::string_view::npos) end = output.size();
        each(output.substr(from, end - from));
        from = end + 1;
    }
}

// True while tmux is in doubt: its last try outlived its deadline.
bool tmux_unresponsive();

} // namespace graphics
