// A fake terminal for the graphics tests: code of the test runs in a child
// process with a raw pseudo-terminal as its controlling terminal, standard
// input and output, while the test plays the terminal on the master side
// (tests/support/terminal_player.h), answering each DA1 query (at once, late,
// or in two pieces) or staying silent.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

struct fake_terminal_setup {
    int cols = 80, rows = 24;    // the window size the child sees
    int xpixel = 0, ypixel = 0;  // its pixel size (0: not given)
    const char *term = "xterm";  // TERM, nullptr: unset
    const char *lc_all = "C";    // LC_ALL
    const char *reply = nullptr; // sent for each DA1 query; nullptr: silent
    int reply_delay_ms = 0;      // after the query arrived
    // > 0: the reply goes in two pieces, the first split_at bytes and the
    // rest split_gap_ms later.
    std::size_t split_at = 0;
    int split_gap_ms = 0;
    const char *type_after = nullptr;      // once the child wrote this,
    const char *typed = nullptr;           // these keys are typed
    const char *graphics_driver = nullptr; // GRAPHICS_DRIVER, nullptr: unset
    const char *tmux = nullptr;            // TMUX, nullptr: unset
    const char *tmux_pane = nullptr;       // TMUX_PANE, nullptr: unset
    const char *sty = nullptr;             // STY (GNU screen's), nullptr: unset
    bool stdin_tty = true;                 // else standard input is /dev/null
    bool stdout_tty = true;                // else standard output is a pipe
};

struct fake_terminal_run {
    std::string written; // every byte the child wrote to standard output
    std::string report;  // what the child's action returned
    int status = -1;     // the child's exit status
    long pid = 0;        // the child's process id
};

// Runs `action` in a child process on the fake terminal and returns what it
// wrote and reported.
fake_terminal_run run_on_fake_terminal(const fake_terminal_setup &setup,
                                       const std::function<std::string()> &action);

// A unix socket where a tmux server's would be, for TMUX: it takes every
// connection and closes it at once, as a server that runs but does not
// answer (a tmux client asking it fails at once). The socket and its folder
// go with the object.
class live_tmux_socket {
  public:
    live_tmux_socket();
    ~live_tmux_socket();
    live_tmux_socket(const live_tmux_socket &) = delete;
    live_tmux_socket &operator=(const live_tmux_socket &) = delete;
    // A TMUX value naming the socket ("path,pid,session").
    const std::string &tmux_variable() const { return variable_; }

  private:
    std::string folder_, path_, variable_;
    int fd_ = -1;
    int stop_[2] = {-1, -1}; // written to end the accepting process
    // A process of its own takes the connections, not a thread: the fake
    // terminal forks the program from this process, and a fork of a process
    // with a second thread may leave the child a lock held forever (seen
    // under AddressSanitizer).
    pid_t accepter_ = -1;
};
