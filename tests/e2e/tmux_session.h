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

#include "tests/e2e/user_terminal.h"
#include "tests/support/private_tmux.h"

class tmux_session : public user_terminal {
  public:
    // Starts `command` (a shell command line) in a pane of cols x rows with
    // LANG=C.UTF-8 and the extra environment `env` ("NAME=value ...").
    tmux_session(const std::string &command, int cols = 100, int rows = 40,
                 const std::string &env = "");
    ~tmux_session() override;
    tmux_session(const tmux_session &) = delete;
    tmux_session &operator=(const tmux_session &) = delete;

    // Types text literally.
    void type(const std::string &text) override;
    // Presses a key by tmux's name ("Enter", "NPage", "C-c", "Escape").
    void press(const std::string &key);

    // The visible screen, one line per row, trailing blanks removed.
    std::string screen() override;

    // The program's exit status, once it has ended (waits up to timeout).
    std::optional<int>
    exit_status(std::chrono::milliseconds timeout = std::chrono::seconds(30)) override;
    // stty -g before the program and after it ended.
    std::string settings_before() const;
    std::string settings_after() const;
    // A tmux format for the pane, e.g. "#{alternate_on}" or "#{cursor_flag}".
    std::string pane_format(const std::string &format);
    // Any tmux command on the private server; its output.
    std::string tmux(const std::string &args) override;

  private:
    test_support::private_tmux server_;
    std::string dir_; // temporary folder for script and records
};
