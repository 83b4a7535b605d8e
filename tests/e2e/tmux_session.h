// A program run in a real terminal emulator: a private tmux server with one
// detached pane of a chosen size, typed at with send-keys and read with
// capture-pane, as a user would see it. The program runs under a small shell
// script that records the terminal's settings (stty -g) before and after it
// and its exit status, then keeps the pane open for inspection. The server,
// the pane's processes and the session's files end with the object.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/private_tmux.h"

class tmux_session {
  public:
    // Starts `command` (a shell command line) in a pane of cols x rows with
    // LANG=C.UTF-8 and the extra environment `env` ("NAME=value ...").
    tmux_session(const std::string &command, int cols = 100, int rows = 40,
                 const std::string &env = "");
    ~tmux_session();
    tmux_session(const tmux_session &) = delete;
    tmux_session &operator=(const tmux_session &) = delete;

    // Types text literally.
    void type(const std::string &text);
    // Presses a key by tmux's name ("Enter", "NPage", "C-c", "Escape").
    void press(const std::string &key);

    // The visible screen, one line per row, trailing blanks removed.
    std::string screen();
    // Waits until the screen contains `text`; false after the timeout.
    bool wait_for(const std::string &text,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits until `predicate(screen())` holds; false after the timeout.
    template <typename P>
    bool wait_until(P predicate, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // The program's exit status, once it has ended (waits up to timeout).
    std::optional<int> exit_status(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // stty -g before the program and after it ended.
    std::string settings_before() const;
    std::string settings_after() const;
    // A tmux format for the pane, e.g. "#{alternate_on}" or "#{cursor_flag}".
    std::string pane_format(const std::string &format);
    // Any tmux command on the private server; its output.
    std::string command(const std::string &args) { return tmux(args); }

  private:
    std::string tmux(const std::string &args); // runs tmux on the private server
    test_support::private_tmux server_;
    std::string dir_; // temporary folder for script and records
};

template <typename P>
bool tmux_session::wait_until(P predicate, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (predicate(screen())) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        struct timespec pause = {0, 50 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}
