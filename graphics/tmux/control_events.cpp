#include "graphics/tmux/control_events.h"

#include <algorithm>

#include "graphics/tmux/command.h"

namespace graphics {

void control_reader::line(std::string_view text, const pane_interest &interest,
                          control_news &news) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    // The name and the first two words.
    const std::string_view name = text.substr(0, text.find(' '));
    std::string_view rest = text.substr(std::min(text.size(), name.size() + 1));
    const std::string_view first = rest.substr(0, rest.find(' '));
    rest.remove_prefix(std::min(rest.size(), first.size() + 1));
    const std::string_view second = rest.substr(0, rest.find(' '));
    if (in_reply_) {
        // A command's output, whatever it starts with, until its end.
        in_reply_ = name != "%end" && name != "%error";
    } else if (name == "%begin") {
        in_reply_ = true;
    } else if (name == "%exit") {
        news.ended = true;
    } else if (name == "%session-window-changed") {
        // "$S @W": a session of the pane's clients, or the pane's window made current.
        const auto &s = interest.sessions;
        news.look |= (!interest.window.empty() && second == interest.window) ||
                     std::find(s.begin(), s.end(), first) != s.end();
    } else if (name == "%window-pane-changed") {
        // "@W %P": the pane's window's active pane (a zoom of another selects it).
        news.look |= !interest.window.empty() && first == interest.window;
    } else if (name == "%pane-mode-changed") {
        news.look |= first == interest.pane;
    } else if (name == "%client-detached" || name == "%sessions-changed") {
        news.look = true;
    }
}

control_news control_reader::feed(std::string_view bytes, const pane_interest &interest) {
    control_news news;
    partial_.append(bytes);
    const std::size_t end = partial_.rfind('\n');
    if (end != std::string::npos) {
        each_output_line(std::string_view(partial_).substr(0, end),
                         [&](std::string_view text) { line(text, interest, news); });
        partial_.erase(0, end + 1);
    }
    // A notification's line is short; of a longer one only its name is kept.
    constexpr std::size_t kept = 4096;
    if (partial_.size() > kept) partial_.resize(kept);
    return news;
}

} // namespace graphics
