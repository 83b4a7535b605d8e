// A real terminal emulator (xterm as a VT340, kitty with software OpenGL,
// mlterm, st (Debian's stterm), konsole, or foot in weston's X11 window)
// under a private X
// server, running a program either directly or inside a private tmux, typed
// at and read back through tmux, kitty's remote control, or (the others
// without tmux) X key events and a log of the program's output, and
// photographed window by window. konsole and foot run with a HOME and XDG
// folders of their own, so that no user configuration is read or written.
#pragma once

#include "tests/e2e/user_terminal.h"
#include "tests/support/private_tmux.h"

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
    // Writes the image as a PNG file (through ImageMagick); false on failure.
    bool save_png(const std::string &path) const;
};

class x_terminal : public user_terminal {
  public:
    // Starts a private X server and `emulator` ("xterm", "kitty", "mlterm",
    // "stterm", "konsole", "foot") of cols x rows running `command` (a shell command
    // line) with LANG=C.UTF-8, inside tmux (own server, no configuration)
    // when `in_tmux`. The command's exit status is recorded; the terminal
    // stays. For konsole and foot the text area is found first (see
    // text_left()), before the command starts.
    x_terminal(const std::string &emulator, int cols, int rows, bool in_tmux,
               const std::string &command);
    ~x_terminal() override;
    x_terminal(const x_terminal &) = delete;
    x_terminal &operator=(const x_terminal &) = delete;

    // False when the X server could not start; why() says why.
    bool x_started() const { return x_started_; }
    // The emulator's program is installed (checked before anything starts).
    bool installed() const { return installed_; }
    const std::string &why() const { return why_; }
    // The terminal came up and the program shows something.
    bool ready(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // Text typed as if at the keyboard; "\r" is Enter.
    void type(const std::string &text) override;
    // The text screen (tmux's pane or kitty's screen); for xterm and mlterm
    // without tmux, everything the program wrote so far.
    std::string screen() override;
    // A command of the inner tmux (in_tmux only), e.g. "show -pv -t 0 ...".
    std::string tmux(const std::string &args) override;

    // The terminal's own window as it shows, and its size in pixels.
    screen_image screenshot();
    int window_width();
    int window_height();
    // Where the text area starts in the window: the emulator's inner border
    // (xterm's, mlterm's and st's 2 pixels; kitty has none). konsole's window and
    // weston's (foot's window is somewhere on weston's desktop, below its
    // own title bar) are measured: before the command starts, two cells of
    // a colour nothing else shows are painted at the text area's (or the
    // pane's) top left and bottom right and found in a capture; -1 when
    // they were not found.
    int text_left() const;
    int text_top() const;
    // The pixel size of a text cell: the window less its borders, divided
    // by the columns and rows (rounded down), or as measured; 0 for none.
    int cell_width();
    int cell_height();

    // Makes the terminal's window this many pixels.
    void resize_window(int width, int height);

    // The program's exit status once it ended (waits up to `timeout`).
    std::optional<int>
    exit_status(std::chrono::milliseconds timeout = std::chrono::seconds(30)) override;

  private:
    void window_geometry();
    bool logged() const;   // output read from a log, keys typed as X events
    bool measured() const; // the text area found by painted cells
    void measure_text_area();
    std::string emulator_;
    bool in_tmux_ = false;
    bool installed_ = false;
    bool x_started_ = false;
    std::string why_;
    int display_ = 0;
    int x_pid_ = -1, term_pid_ = -1;
    int cols_ = 0, rows_ = 0;
    int win_w_ = 0, win_h_ = 0;
    int left_ = -1, top_ = -1, cell_w_ = 0, cell_h_ = 0; // as measured
    int pointer_x_ = 20, pointer_y_ = 20;    // where the pointer gives the window the keyboard
    std::string window_;                     // the X window id
    std::string dir_;                        // scratch folder: the run script, the status, sockets
    test_support::private_tmux tmux_server_; // the inner tmux, when in_tmux_
    std::string control_;                    // kitty's remote control socket
};
