// Replaying what a program wrote to see what state a terminal is left in.
#include "tests/hardening/terminal_model.h"

namespace hardening {

// A single pass from left to right. Each round starts at i outside any sequence and moves i past
// one whole unit: a plain byte, a control sequence, a string or a two-byte escape. Bytes that run
// out inside a unit stop the loop with in_sequence or in_string set, and the state gathered so far
// is returned.
terminal_state replay_terminal(std::string_view b) {
    terminal_state s;
    // Set by ?1049l and cleared by ?1049h. Only npos or not matters: any other value means the
    // alternate screen was left and not entered since.
    std::size_t last_leave = std::string_view::npos;
    std::size_t i = 0;
    const std::size_t n = b.size();
    while (i < n) {
        if (b[i] != '\x1b') {
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            s.in_sequence = true;
            break;
        }
        const char kind = b[i + 1];
        if (kind == '[') {
            std::size_t j = i + 2;
            // Stops at the first byte outside the parameter and intermediate range, which is taken
            // as the final byte: ESC [ ? 2 5 l gives the body "?25" and the final 'l'.
            while (j < n && static_cast<unsigned char>(b[j]) >= 0x20 &&
                   static_cast<unsigned char>(b[j]) <= 0x3F)
                ++j;
            if (j >= n) {
                s.in_sequence = true;
                break;
            }
            const std::string_view body = b.substr(i + 2, j - (i + 2));
            const char final = b[j];
            if (body == "?1049" && final == 'h') {
                // Images on a screen entered again (after a stop, or the next
                // opening) are that screen's.
                s.alternate_screen = true;
                ++s.alternate_entries;
                last_leave = std::string_view::npos;
            }
            if (body == "?1049" && final == 'l') {
                s.alternate_screen = false;
                last_leave = j;
            }
            // The body is compared whole, so these lines see a mode only when it is switched in a
            // sequence of its own; ?7;25l would match neither mode.
            if (body == "?7" && final == 'l') s.autowrap_off = true;
            if (body == "?7" && final == 'h') s.autowrap_off = false;
            if (body == "?25" && final == 'l') s.cursor_hidden = true;
            if (body == "?25" && final == 'h') s.cursor_hidden = false;
            i = j + 1;
        } else if (kind == 'P' || kind == '_' || kind == ']' || kind == '^' || kind == 'X') {
            // A string: up to ST, BEL for OSC; CAN or SUB abort it.
            std::size_t j = i + 2;
            bool closed = false, aborted = false;
            for (; j < n; ++j) {
                const char c = b[j];
                if (c == '\x18' || c == '\x1a') {
                    aborted = true;
                    break;
                }
                if (kind == ']' && c == '\x07') {
                    closed = true;
                    break;
                }
                // An ESC without a backslash after it does not end the string. A sixel cut off
                // before the leaving sequences therefore swallows them, and the alternate screen
                // still counts as entered.
                if (c == '\x1b' && j + 1 < n && b[j + 1] == '\\') {
                    closed = true;
                    ++j;
                    break;
                }
            }
            if (!closed && !aborted) {
                s.in_string = true;
                break;
            }
            if (aborted) ++s.strings_aborted;
            const std::string_view body = b.substr(i + 2, j - (i + 2));
            if (kind == 'P' || (kind == '_' && !body.empty() && body[0] == 'G')) {
                if (last_leave != std::string_view::npos && kind == 'P')
                    s.image_after_leaving = true;
            }
            if (kind == '_' && !body.empty() && body[0] == 'G') {
                // The keys lie between the G and the first semicolon: in "Gm=1;AA" the semicolon
                // is at 4, so the 3 characters from index 1 give "m=1".
                const std::string_view keys = body.substr(1, body.find(';') - 1);
                auto has = [&](std::string_view key) {
                    std::size_t at = 0;
                    while (at < keys.size()) {
                        std::size_t end = keys.find(',', at);
                        if (end == std::string_view::npos) end = keys.size();
                        if (keys.substr(at, end - at) == key) return true;
                        at = end + 1;
                    }
                    return false;
                };
                // While a transfer in chunks is open (m=1 on all chunks but
                // the last), the next command is its next chunk, whatever
                // else it says.
                if (!s.kitty_transfer_open) {
                    if (has("a=T") || has("a=p")) {
                        // Set to 1 and not counted up, so a single a=d clears it however many
                        // images were sent.
                        s.kitty_images = 1;
                        if (last_leave != std::string_view::npos) s.image_after_leaving = true;
                    }
                    if (has("a=d")) s.kitty_images = 0;
                }
                s.kitty_transfer_open = has("m=1");
            }
            i = j + 1;
        } else {
            i += 2;
        }
    }
    return s;
}

std::string unsound(const terminal_state &s) {
    // Every fault adds its own phrase, so one text can name several. strings_aborted and
    // alternate_entries are not judged here, since neither by itself leaves a terminal broken.
    std::string wrong;
    if (s.alternate_screen) wrong += "still in the alternate screen; ";
    if (s.cursor_hidden) wrong += "cursor hidden; ";
    if (s.autowrap_off) wrong += "wrapping at the right margin left off; ";
    if (s.in_string) wrong += "a DCS/APC string left open; ";
    if (s.in_sequence) wrong += "an escape sequence cut off; ";
    if (s.kitty_images != 0) wrong += "a kitty image left; ";
    if (s.kitty_transfer_open) wrong += "a kitty transfer left unfinished; ";
    if (s.image_after_leaving) wrong += "an image sent after leaving the alternate screen; ";
    return wrong;
}

} // namespace hardening
