// A program run in a pseudo-terminal of a chosen size, for tests that need a
// real terminal: bytes typed into it, its output read with deadlines, its exit
// status, and the terminal's settings before, during and after the run.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

namespace test_support {

class pty_session {
  public:
    // Starts argv[0] (a path) with these arguments in a new session whose
    // controlling terminal is a new pseudo-terminal of rows x cols, with
    // exactly the environment `env` ("NAME=value" entries).
    pty_session(const std::vector<std::string> &argv, int rows, int cols,
                const std::vector<std::string> &env);
    // Kills the program if it still runs and closes the terminal.
    ~pty_session();
    pty_session(const pty_session &) = delete;
    pty_session &operator=(const pty_session &) = delete;

    pid_t pid() const { return pid_; }

    // Types bytes into the terminal (what the keyboard would send).
    void type(std::string_view bytes);

    // Reads output until `text` has appeared in all the output so far, or
    // until timeout_ms passed. True when it appeared.
    bool wait_for(std::string_view text, int timeout_ms);

    // Everything the program wrote to the terminal so far.
    const std::string &output() const { return output_; }

    // Waits for the program to end, reading its output meanwhile. Gives the
    // wait status, or -1 when it did not end in time (then it is killed).
    int wait_exit(int timeout_ms);

    // The terminal's settings now, and as they were before the program ran.
    termios settings() const;
    const termios &initial_settings() const { return initial_; }

    // Closes the terminal's master side: the program's terminal hangs up.
    // Settings can no longer be read afterwards.
    void hang_up();

  private:
    void read_available(int timeout_ms);

    int master_ = -1;    // our side of the pseudo-terminal
    int slave_ = -1;     // kept open so the settings stay readable after the exit
    pid_t pid_ = -1;     // the program, -1 once reaped
    int status_ = 0;     // its wait status once reaped
    std::string output_; // all output read so far
    termios initial_{};  // settings before the program started
};

// True when the settings that a program may change are the same (input,
// output, control and local modes, and the control characters).
bool same_terminal_settings(const termios &a, const termios &b);

} // namespace test_support
