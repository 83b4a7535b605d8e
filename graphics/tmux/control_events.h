// The output of the watch's listener (`tmux -C wait-for`, a control client
// of no session), read for what may show the pane differently: a line per
// notification ("%session-window-changed $0 @1"), a command's output between
// "%begin" and "%end" (or "%error"), "%exit" last. Such a client hears of
// every session's current window, every window's active pane, copy mode,
// detaches, sessions made or gone; not of a client attaching nor a layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// Reads the output line by line, across reads.
class control_reader {
  public:
    // What the lines that `bytes` (the next part of the output) complete told.
    control_news feed(std::string_view bytes, const pane_interest &interest);

  private:
    std::string partial_;   // the start of a line whose end has not come
    bool in_reply_ = false; // between %begin and %end or %error
    void line(std::string_view text, const pane_interest &interest, control_news &news);
};

} // namespace graphics
