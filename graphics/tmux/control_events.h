// The output of the tmux watch's listener, a control-mode client that is no
// client of any session (`tmux -C wait-for`), read for what tells that the
// pane may be shown differently now. tmux writes one line per notification
// ("%session-window-changed $0 @1", "%client-detached /dev/pts/3"), the
// output of a command between "%begin" and "%end" (or "%error") lines, and
// "%exit" last. Without a session such a client hears of the current window
// of any session, the active pane of any window, copy mode, detaches and
// sessions made or gone; not of a client attaching, nor of a layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace graphics {

// What concerns the pane: its id, its window's, and the sessions of the
// clients that show that window or have it one keystroke away. A
// notification about another window or session calls for no look.
struct pane_interest {
    std::string pane;                  // "%3"
    std::string window;                // "@1", "" when unknown
    std::vector<std::string> sessions; // "$0"...
};

// What the lines read so far told.
struct control_news {
    bool look = false;  // a change that may hide, show, move or resize the pane
    bool ended = false; // the client is leaving (%exit)
};

// Reads the output line by line, across reads.
class control_reader {
  public:
    // What the whole lines that `bytes`, the next part of the output,
    // complete told of `interest`.
    control_news feed(std::string_view bytes, const pane_interest &interest);

  private:
    std::string partial_;   // the start of a line whose end has not come
    bool in_reply_ = false; // between %begin and %end or %error
    void line(std::string_view text, const pane_interest &interest, control_news &news);
};

} // namespace graphics
