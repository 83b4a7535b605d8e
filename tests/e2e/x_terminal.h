// A real terminal emulator (xterm as a VT340, or kitty with software
// OpenGL) under a private X server, running a program either directly or
// inside a private tmux, typed at and read back through tmux or kitty's
// remote control, and photographed from the X server's screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A screenshot: 8-bit RGB, row by row.
struct screen_image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool white(int x, int y) const;
    bool black(int x, int y) const;
    bool green(int x, int y) const;
};

class x_terminal {
  public:
    // Starts a private X server and `emulator` ("xterm" or "kitty") of
    // cols x rows running `command` (a shell command line) with
    // LANG=C.UTF-8, inside tmux (own server, no configuration) when
    // `in_tmux`. The command's exit status is recorded; the terminal stays.
    x_terminal(const std::string &emulator, int cols, int rows, bool in_tmux,
               const std::string &command);
    ~x_terminal();
    x_terminal(const x_terminal &) = delete;
    x_terminal &operator=(const x_terminal &) = delete;

    // False when the X server could not start; why() says why.
    bool x_started() const { return x_started_; }
    const std::string &why() const { return why_; }
    // The terminal came up and the program shows something.
    bool ready(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // Text typed as if at the keyboard; "\r" is Enter.
    void type(const std::string &text);
    // The text screen (tmux's pane or kitty's screen).
    std::string screen();
    bool wait_for(const std::string &text,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // A command of the inner tmux (in_tmux only), e.g. "show -pv -t 0 ...".
    std::string tmux(const std::string &args);

    // The X screen, and the terminal window's size in pixels.
    screen_image screenshot();
    int window_width();
    int window_height();

    // The terminal's own window (not the root: under Xvfb a root capture
    // shows kitty squeezed), as it shows now.
    screen_image window_shot();
    // Makes the terminal's window this many pixels.
    void resize_window(int width, int height);

    // The program's exit status once it ended (waits up to `timeout`).
    std::optional<int> exit_status(std::chrono::milliseconds timeout = std::chrono::seconds(30));

  private:
    void window_geometry();
    std::string emulator_;
    bool in_tmux_ = false;
    bool x_started_ = false;
    std::string why_;
    int display_ = 0;
    int x_pid_ = -1, term_pid_ = -1;
    int win_w_ = 0, win_h_ = 0;
    std::string dir_;     // scratch folder: the run script, the status, sockets
    std::string socket_;  // the inner tmux's socket name
    std::string control_; // kitty's remote control socket
};
