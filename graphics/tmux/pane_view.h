// Who shows the program's pane and where: one `tmux list-clients` read into
// a record per client (the snapshot every question about the pane's clients
// is answered from), the pane's view made from it, and the latest view,
// which the tmux watch publishes for the showing.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/screen_output.h"

namespace graphics {

// One client of the tmux server (tmux lists none without a session).
struct tmux_client {
    long pid = 0;
    bool control = false; // control mode: no terminal of its own
    std::string termname; // #{client_termname}, "xterm-kitty"
    std::string termtype; // its XTVERSION reply at attach, "kitty(0.26.5)"; "" for none yet
    std::string tty;      // "/dev/pts/3"
    std::string features; // #{client_termfeatures}, "256,RGB,sixel,title"
    long long activity = 0;
    int width = 0, height = 0;           // its terminal in cells
    int cell_width = 0, cell_height = 0; // in pixels, 0 where not told
    int status_lines = 0;                // the status line's rows
    bool status_top = false;             // the status line is at the top
    std::string session;                 // its session's id, "$0"
    // The window of its session that holds the pane ("@1"), "" for none (the
    // sessions of a group share windows; tmux names one of them for the pane).
    std::string window;
    bool shows = false; // its window on the screen holds the pane, thus:
    int left = 0, top = 0, cols = 0, rows = 0;
    bool in_mode = false, zoomed = false, active = false;
};

// Where and whether tmux shows the program's pane ($TMUX_PANE) on the
// clients that have its window on their screen, whatever their session.
struct tmux_pane_view {
    bool known = false;  // tmux answered
    outer_origin origin; // the pane's top left on the (first) showing client's terminal
    // The part of the pane that every showing client has room for beside its
    // status line (the window may be sized for a larger client).
    int cols = 0, rows = 0;
    // A client shows the pane (its window on its screen, no other pane zoomed,
    // not in copy mode, whose text an image would cover), and none that shows
    // it fails takes_images (a multiplexer takes an image string for a title).
    bool visible = false;
    bool multiplexer = false; // a client that fails takes_images shows it
    // The showing clients as one number: a client attached anew has the pane
    // redrawn blank, as a resize does.
    long client = 0;
    bool operator==(const tmux_pane_view &) const = default;
};

// The latest view of this run (a part of the tmux part's state).
struct published_view {
    std::mutex lock;          // over the rest
    bool set = false;         // a view was published since the start
    tmux_pane_view view;      // the view published
    std::vector<long> judged; // keep_judged_clients's pids
};
published_view &published_view_part();

// For `tmux list-clients -F`: `facts` (a format of the pane) for a client
// whose window on the screen holds pane `pane` ("%3"), empty for the others;
// "" when `pane` is no pane id ("%" and digits: nothing else goes into a format).
std::string tmux_shown_pane_format(std::string_view pane, std::string_view facts);
// The snapshot's format for pane `pane`: a line per client.
std::string tmux_clients_format(std::string_view pane);
// False (and `clients` empty) when a line is not one of the format.
bool parse_tmux_clients(std::string_view text, std::vector<tmux_client> &clients);
// The snapshot for $TMUX_PANE, one tmux run; false when tmux did not answer.
bool read_tmux_clients(std::vector<tmux_client> &clients);

// A client on a terminal (not in control mode) whose session holds the pane's window.
bool of_pane_on_terminal(const tmux_client &c);

// The pids of the clients the detection judged (tmux/outer_detect.h), kept
// for the run. Thread-safe.
void keep_judged_clients(const std::vector<tmux_client> &clients);
std::vector<long> judged_clients();

// Whether image strings may reach `c`'s terminal: neither its name nor its
// XTVERSION reply names a multiplexer, and it has named itself or was judged.
bool takes_images(const tmux_client &c, const std::vector<long> &judged);

tmux_pane_view view_of(const std::vector<tmux_client> &clients,
                       const std::vector<long> &judged = judged_clients());

// The view published last, else one read now and kept: a showing costs no
// tmux run. Thread-safe.
tmux_pane_view latest_pane_view();
// An unknown view (tmux_pane_view{}, the watch's end) is forgotten: the next
// latest_pane_view reads anew. Thread-safe.
void publish_pane_view(const tmux_pane_view &view);

} // namespace graphics
