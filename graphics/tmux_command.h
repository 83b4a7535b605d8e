// Running the program's own tmux (found on PATH) as a command.
#pragma once

#include <initializer_list>
#include <string>

namespace graphics {

// Runs tmux with `args`, standard input and errors to /dev/null, and returns
// its output with the last line feed removed. False when it could not run
// or failed.
bool run_tmux(std::initializer_list<const char *> args, std::string &output);

// The path of tmux on PATH ("" when there is none).
std::string tmux_path();

// In a child between fork and exec: /dev/null on standard input, output and
// errors, but standard output on `stdout_fd` when it is one (>= 0). Only
// async-signal-safe calls.
void child_standard_files(int stdout_fd);

} // namespace graphics
