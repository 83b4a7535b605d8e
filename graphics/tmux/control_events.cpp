#include "graphics/tmux/control_events.h"

#include "graphics/tmux/pane_view.h"

namespace graphics {

namespace {

// The notifications after which the pane's place, size or visibility may
// differ: a window's layout (split, resize, zoom, a pane gone), the active
// pane or window, a client attached, detached or moved to another session,
// copy mode, windows that closed, and the subscription to the view itself.
constexpr std::string_view change_notifications[] = {
    "%layout-change",          "%window-pane-changed",  "%session-window-changed",
    "%client-session-changed", "%client-detached",      "%pane-mode-changed",
    "%session-changed",        "%sessions-changed",     "%window-close",
    "%unlinked-window-close",  "%subscription-changed",
};

bool word_is(std::string_view text, std::string_view word) {
    return text.substr(0, word.size()) == word &&
           (text.size() == word.size() || text[word.size()] == ' ');
}

} // namespace

void control_reader::line(std::string_view text, control_news &news) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (in_reply_) {
        // A command's output: text, whatever it starts with, until its end.
        if (word_is(text, "%end") || word_is(text, "%error")) in_reply_ = false;
        return;
    }
    if (word_is(text, "%begin")) {
        in_reply_ = true;
        return;
    }
    if (word_is(text, "%exit")) {
        news.ended = true;
        return;
    }
    if (word_is(text, "%session-changed")) news.attached = true;
    for (const std::string_view name : change_notifications)
        if (word_is(text, name)) {
            news.look = true;
            return;
        }
}

control_news control_reader::feed(std::string_view bytes) {
    control_news news;
    for (;;) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) break;
        if (partial_.empty()) {
            line(bytes.substr(0, end), news);
        } else {
            partial_.append(bytes.substr(0, end));
            line(partial_, news);
            partial_.clear();
        }
        bytes.remove_prefix(end + 1);
    }
    // A notification's line is short; a longer one (a layout of many panes)
    // is only kept as far as its name.
    constexpr std::size_t kept = 4096;
    if (partial_.size() < kept) partial_.append(bytes.substr(0, kept - partial_.size()));
    return news;
}

std::string pane_view_subscription(const std::string &pane) {
    // What of the pane and its window tmux may change without a
    // notification of its own (the status line's lines and place among
    // them), evaluated for the pane.
    constexpr char pane_facts[] =
        "#{pane_left} #{pane_top} #{pane_width} #{pane_height} #{window_active} #{pane_in_mode} "
        "#{window_zoomed_flag} #{pane_active} #{status} #{status-position}";
    // name:what:format, quoted as one word (the format has blanks and no
    // quote).
    return "refresh-client -B 'pane-view:" + pane + ":" + pane_facts + "'\n";
}

} // namespace graphics
