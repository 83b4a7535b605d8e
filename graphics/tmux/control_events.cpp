#include "graphics/tmux/control_events.h"

#include <algorithm>

namespace graphics {

namespace {

bool word_is(std::string_view text, std::string_view word) {
    return text.substr(0, word.size()) == word &&
           (text.size() == word.size() || text[word.size()] == ' ');
}

// The word of `text` `index` + 1 blanks in (0: the one after the
// notification's name); empty when there is none.
std::string_view word_at(std::string_view text, int index) {
    for (int i = 0; i <= index; ++i) {
        const std::size_t blank = text.find(' ');
        if (blank == std::string_view::npos) return {};
        text.remove_prefix(blank + 1);
    }
    return text.substr(0, text.find(' '));
}

} // namespace

void control_reader::line(std::string_view text, const pane_interest &interest,
                          control_news &news) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (in_reply_) {
        // A command's output: text, whatever it starts with, until its end.
        if (word_is(text, "%end") || word_is(text, "%error")) in_reply_ = false;
        return;
    }
    if (word_is(text, "%begin")) {
        in_reply_ = true;
    } else if (word_is(text, "%exit")) {
        news.ended = true;
    } else if (word_is(text, "%session-window-changed")) {
        // "$S @W": a session of the pane's clients, or the pane's window
        // made the current one of a session.
        const std::string_view session = word_at(text, 0), window = word_at(text, 1);
        const auto &s = interest.sessions;
        if ((!interest.window.empty() && window == interest.window) ||
            std::find(s.begin(), s.end(), session) != s.end())
            news.look = true;
    } else if (word_is(text, "%window-pane-changed")) {
        // "@W %P": the active pane of the pane's window (a zoom of another
        // pane by name selects it).
        if (!interest.window.empty() && word_at(text, 0) == interest.window) news.look = true;
    } else if (word_is(text, "%pane-mode-changed")) {
        if (word_at(text, 0) == interest.pane) news.look = true;
    } else if (word_is(text, "%client-detached") || word_is(text, "%sessions-changed")) {
        news.look = true;
    }
}

control_news control_reader::feed(std::string_view bytes, const pane_interest &interest) {
    control_news news;
    for (;;) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) break;
        if (partial_.empty()) {
            line(bytes.substr(0, end), interest, news);
        } else {
            partial_.append(bytes.substr(0, end));
            line(partial_, interest, news);
            partial_.clear();
        }
        bytes.remove_prefix(end + 1);
    }
    // A notification's line is short; a longer one is only kept as far as
    // its name.
    constexpr std::size_t kept = 4096;
    if (partial_.size() < kept) partial_.append(bytes.substr(0, kept - partial_.size()));
    return news;
}

} // namespace graphics
