/*
 * Wraps terminal strings in tmux's passthrough envelope, each ESC inside doubled so that the
 * payload cannot end the envelope early.
 */
#include "graphics/tmux_passthrough.h"

namespace graphics {

std::string tmux_wrap(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 64 + 16);
    out += "\x1bPtmux;";
    for (const char c : bytes) {
        if (c == '\x1b') out += '\x1b';
        out += c;
    }
    out += "\x1b\\";
    return out;
}

std::string tmux_wrap_each(std::string_view strings) {
    std::string out;
    out.reserve(strings.size() + strings.size() / 32 + 64);
    std::size_t from = 0;
    while (from < strings.size()) {
        // Each envelope holds one string up to and including its ESC \; a rest without that ending
        // is wrapped as it stands.
        const std::size_t st = strings.find("\x1b\\", from);
        const std::size_t end = st == std::string_view::npos ? strings.size() : st + 2;
        out += tmux_wrap(strings.substr(from, end - from));
        from = end;
    }
    return out;
}

} // namespace graphics
