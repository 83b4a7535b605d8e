// The view of the program's pane (tmux/pane_view.h), and the latest one
// shared by the tmux watch (which writes it) and the showing (which reads
// it, from the main thread or the showing thread): tmux/pane_view.cpp.
#pragma once

#include <mutex>
#include <vector>

#include "graphics/screen_output.h"

namespace graphics {

// Where and whether tmux shows the program's pane ($TMUX_PANE): each client
// that has the pane's window on its screen, whichever session of a group it
// is attached to.
struct tmux_pane_view {
    bool known = false;  // tmux answered
    outer_origin origin; // the pane's top left on the (first) showing client's terminal
    // The part of the pane in cells that every showing client has on its
    // screen: the pane's size, less what a smaller client (the window sized
    // for a larger one) has not room for beside its status line.
    int cols = 0, rows = 0;
    // The pane is on the screen of a client: its window is the one the
    // client shows, no other pane of the window is zoomed over it, and it
    // shows its own screen (not copy mode, whose text an image would cover);
    // and no client that shows it is itself a multiplexer (tmux in tmux,
    // GNU screen), which would take an image string for its title, or came
    // after the detection and has not named its terminal (takes_images):
    // while one does, nothing goes through.
    bool visible = false;
    bool multiplexer = false; // such a client shows it
    // The clients that show it, as one number that changes when one comes
    // or goes: a client attached anew has the pane redrawn as blank as a
    // resize does.
    long client = 0;
    bool operator==(const tmux_pane_view &) const = default;
};

struct published_view {
    std::mutex lock;
    bool set = false;    // under lock: a view was published since the start
    tmux_pane_view view; // under lock
    // Under lock: the pids of the clients the detection judged (it asked
    // the terminal around tmux, or tmux told), kept for the run.
    std::vector<long> judged;
};

// The view of this run (a part of the tmux part's state).
published_view &published_view_part();

} // namespace graphics
