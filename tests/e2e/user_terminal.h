// What a test does with a program on a terminal, as a user would: types at
// it, reads its text screen, waits for a text, runs a command of the
// private tmux server around it, and reads how the program ended. A pane of
// a private tmux (tmux_session) and a real terminal emulator under a
// private X server (x_terminal) both take these, so that a step written
// once (start a drawing, answer the prompts) runs on either.
#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

class user_terminal {
  public:
    virtual ~user_terminal() = default;

    // Text typed as if at the keyboard; "\r" is Enter.
    virtual void type(const std::string &text) = 0;
    // The text screen as the user sees it, one line per row (a terminal
    // whose screen cannot be read gives what the program wrote so far).
    virtual std::string screen() = 0;
    // A command of the private tmux server; its output (with errors).
    virtual std::string tmux(const std::string &args) = 0;
    // The program's exit status once it ended; none after `timeout`.
    virtual std::optional<int>
    exit_status(std::chrono::milliseconds timeout = std::chrono::seconds(30)) = 0;

    // Waits until the screen contains `text`; false after the timeout.
    bool wait_for(const std::string &text,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits until `predicate(screen())` holds; false after the timeout.
    template <typename P>
    bool wait_until(P predicate, std::chrono::milliseconds timeout = std::chrono::seconds(30));

  protected:
    user_terminal() = default;
    user_terminal(const user_terminal &) = default;
    user_terminal &operator=(const user_terminal &) = default;
};

template <typename P>
bool user_terminal::wait_until(P predicate, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (predicate(screen())) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        timespec pause = {0, 100 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}
