// The output of a tmux client in control mode (`tmux -C`), read for what
// tells that the pane may be shown differently now. tmux writes one line per
// notification ("%layout-change @1 ...", "%client-detached /dev/pts/3"),
// and the output of a command the client sent between "%begin" and "%end"
// (or "%error") lines; "%exit" is its last line.
#pragma once

#include <string>
#include <string_view>

namespace graphics {

// What the lines read so far told.
struct control_news {
    bool look = false;  // a change that may move, resize, hide or show the pane
    bool ended = false; // the client is leaving (%exit)
    // The client is attached (its first %session-changed): only now does
    // tmux take it as a control client, so a subscription sent before could
    // be refused ("not a control client").
    bool attached = false;
};

// Splits the output into lines, across reads, and reads each.
class control_reader {
  public:
    // Reads `bytes`, the next part of the output; what its whole lines told.
    control_news feed(std::string_view bytes);

  private:
    std::string partial_;   // the start of a line whose end has not come
    bool in_reply_ = false; // between %begin and %end or %error
    void line(std::string_view text, control_news &news);
};

// The control-mode command that subscribes to the view format of `pane` (a
// pane id, "%3"): tmux looks at the format about once a second and tells of
// a change as "%subscription-changed pane-view ...", also of a change with
// no notification of its own (the status line moved to the top).
std::string pane_view_subscription(const std::string &pane);

} // namespace graphics
