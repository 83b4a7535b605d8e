// The pane watched while the graphics screen shows through passthrough.
// tmux keeps no passed-through image: whatever redraws the pane (a resize,
// zoom, split, window switch, a client attaching) leaves it blank. A thread
// keeps the pane's view (tmux/pane_view.h): a change with the pane shown asks
// for a whole showing (graphics/reshow.h); the pane gone out of sight has a
// kitty image left on the outer terminal deleted there directly.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "graphics/background_thread.h"
#include "graphics/open_screen.h"
#include "graphics/tmux/pane_view.h"

namespace graphics {

// What concerns the pane: its id, its window's, and the sessions of the
// clients that have that window (shown or one keystroke away).
struct pane_interest {
    std::string pane;                  // "%3"
    std::string window;                // "@1", "" when unknown
    std::vector<std::string> sessions; // "$0"...
};

struct control_news {
    bool look = false;  // a change that may hide, show, move or resize the pane
    bool ended = false; // the client is leaving (%exit)
};

// Reads the listener's output line by line, across reads: a line per
// notification ("%session-window-changed $0 @1"), a command's output between
// "%begin" and "%end" (or "%error"), "%exit" last. A control client of no
// session hears of every session's current window, every window's active
// pane, copy mode, detaches, sessions made or gone; not of a client
// attaching nor of a layout.
class control_reader {
  public:
    // What the lines that `bytes` (the next part of the output) complete told.
    control_news feed(std::string_view bytes, const pane_interest &interest);

  private:
    std::string partial_;   // the start of a line whose end has not come
    bool in_reply_ = false; // between %begin and %end or %error
    void line(std::string_view text, const pane_interest &interest, control_news &news);
};

// The watch's state, its thread's context: the main thread touches it only
// before the thread starts and after the join.
struct watch_state {
    background_thread thread; // the watch's thread, its stop and its join
    tmux_pane_view last;      // the view this watch read last
    std::string deletion;     // the image's deletion (tmux_watch_start's)
    pane_interest interest;   // what of tmux's news concerns the pane
    // The listener `tmux -C wait-for <channel>` (-1: none); it ends at the end of its input.
    pid_t client = -1;
    int to_client = -1, from_client = -1;
    control_reader reader;          // its output, line by line
    unsigned listeners_started = 0; // in this run: each channel's name is new
    long long restart_at = 0;       // monotonic ns: when to try to start it again
    long long look_at = 0;          // monotonic ns: the next look at the clients
    long long looked_at = 0;        // monotonic ns: the last one
    bool news = false;              // news that concerns the pane came since
    pid_t server = -1;              // the tmux server's pid from TMUX (-1: unknown)
    long long server_ran = -1;      // its processor time in ns after the last look (-1: unknown)
};
watch_state &watch_part();

// At the screen's opening (tmux/pane_output.h); `deletion` deletes the image
// on the terminal around tmux ("" for none). Nothing outside tmux, for a
// screen without pixels, or when it runs already. Main thread.
void tmux_watch_start(watch_state &w, const open_screen &screen, std::string deletion);

// Stops the thread (its listener killed when it does not end at once), then
// forgets the view it published. Main thread.
void tmux_watch_stop(watch_state &w);

} // namespace graphics
