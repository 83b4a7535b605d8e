/*
 * Wraps bytes for tmux's passthrough, whole or cut after each ST so that every piece gets a DCS of
 * its own.
 */
#include "graphics/tmux/passthrough.h"

#include "services/terminal_sequences.h"

namespace graphics {

namespace seq = services::seq;

std::string tmux_wrap(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 64 + 16);
    out += seq::tmux_passthrough_begin;
    for (const char c : bytes) {
        if (c == seq::esc) out += seq::esc;
        out += c;
    }
    out += seq::st;
    return out;
}

std::string tmux_wrap_each(std::string_view strings) {
    std::string out;
    out.reserve(strings.size() + strings.size() / 32 + 64);
    const std::string_view st = seq::st;
    while (!strings.empty()) {
        const std::size_t at = strings.find(st);
        const std::size_t end = at == std::string_view::npos ? strings.size() : at + st.size();
        out += tmux_wrap(strings.substr(0, end));
        strings.remove_prefix(end);
    }
    return out;
}

} // namespace graphics
