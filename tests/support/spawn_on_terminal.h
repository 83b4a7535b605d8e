// The two halves of starting a program on a test's pseudo-terminal: opening
// the terminal, and the child that takes it as its controlling terminal.
#pragma once

#include <functional>
#include <string>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <vector>

namespace test_support {

// Opens a pseudo-terminal of this size; both ends are close-on-exec. Throws
// when it cannot.
void open_test_terminal(const winsize &size, int &master, int &slave);

// Starts argv[0] (a path) with exactly the environment `env` in a new session
// whose controlling terminal is `slave`. Standard input and output are
// `stdin_fd` and `stdout_fd` (-1: the terminal), standard error the
// terminal. The child gets the default disposition of the signals the tests
// send and leaves no core file. Throws when fork fails.
pid_t spawn_on_terminal(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                        int slave, int stdin_fd = -1, int stdout_fd = -1);

// The same child, but it runs `body` (in a forked copy of the test, with the
// test's environment) instead of a program, and standard error may be kept
// (stderr_fd -1: the terminal). If body returns, the child exits with 0.
pid_t spawn_on_terminal(const std::function<void()> &body, int slave, int stdin_fd = -1,
                        int stdout_fd = -1, int stderr_fd = -1);

} // namespace test_support
