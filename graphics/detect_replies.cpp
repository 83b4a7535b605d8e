// Reading the replies to the detection's queries.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "graphics/comma_list.h"
#include "graphics/detect.h"
#include "services/terminal_sequences.h"

namespace graphics {

namespace {

// The kitty reply payload "Gi=31;OK": keys before ';', message after.
bool kitty_ok(std::string_view payload) {
    if (payload.empty() || payload[0] != 'G') return false;
    const std::size_t semi = payload.find(';');
    if (semi == std::string_view::npos || payload.substr(semi + 1) != "OK") return false;
    return comma_list_has(payload.substr(1, semi - 1),
                          "i=" + std::to_string(services::seq::kitty_query_id));
}

} // namespace

terminal_replies parse_replies(std::string_view b) {
    terminal_replies r;
    const std::size_t n = b.size();
    std::size_t i = 0;
    while (i < n) {
        if (b[i] != '\x1b') {
            ++i;
            continue;
        }
        if (i + 1 >= n) break;
        const char kind = b[i + 1];
        if (kind == '[') {
            std::size_t j = i + 2;
            const bool private_mode = j < n && b[j] == '?';
            if (private_mode) ++j;
            std::vector<long> params;
            long value = 0;
            bool any = false;
            while (j < n && (std::isdigit(static_cast<unsigned char>(b[j])) || b[j] == ';')) {
                if (b[j] == ';') {
                    params.push_back(value);
                    value = 0;
                } else if (value < 100000000) {
                    value = value * 10 + (b[j] - '0');
                }
                any = true;
                ++j;
            }
            if (any) params.push_back(value);
            // Intermediate bytes, then the final byte.
            bool dollar = false;
            while (j < n && static_cast<unsigned char>(b[j]) >= 0x20 &&
                   static_cast<unsigned char>(b[j]) <= 0x3F) {
                dollar = dollar || b[j] == '$';
                ++j;
            }
            if (j >= n) break; // incomplete
            const char final = b[j];
            if (private_mode && final == 'c') {
                r.da1 = true;
                for (std::size_t k = 1; k < params.size(); ++k)
                    if (params[k] == 4) r.sixel = true;
                return r;
            }
            // Sixel geometry read successfully: 2 ; 0 ; width ; height.
            if (private_mode && final == 'S' && params.size() >= 4 && params[0] == 2 &&
                params[1] == 0) {
                r.sixel_max_width = static_cast<int>(params[2]);
                r.sixel_max_height = static_cast<int>(params[3]);
            }
            // DECRQM 2026 answered set (1) or reset (2): synchronized
            // output is there.
            if (private_mode && dollar && final == 'y' && params.size() >= 2 && params[0] == 2026 &&
                (params[1] == 1 || params[1] == 2))
                r.sync = true;
            if (!private_mode && final == 't' && params.size() >= 3 && params[0] == 4) {
                r.text_height_px = static_cast<int>(params[1]);
                r.text_width_px = static_cast<int>(params[2]);
            }
            i = j + 1;
        } else if (kind == '_' || kind == 'P' || kind == ']' || kind == '^') {
            // A string up to ST, or BEL (which ends an OSC string too): the
            // kitty reply (APC "G...") and XTVERSION's (DCS "> | name
            // version"). An ESC that is not ST breaks the string off: it
            // said nothing, and the ESC begins the next reply.
            const std::size_t end = b.find_first_of("\x1b\x07", i + 2);
            if (end == std::string_view::npos || (b[end] == '\x1b' && end + 1 == b.size()))
                break; // incomplete
            if (b[end] == '\x1b' && b[end + 1] != '\\') {
                i = end;
                continue;
            }
            const std::string_view payload = b.substr(i + 2, end - (i + 2));
            if (kind == '_' && kitty_ok(payload)) r.kitty = true;
            if (kind == 'P' && payload.substr(0, 2) == ">|") r.named = true;
            if (kind == 'P' && payload.substr(0, 6) == ">|tmux") r.tmux = true;
            i = end + (b[end] == '\x07' ? 1 : 2);
        } else {
            i += 2;
        }
    }
    return r;
}

} // namespace graphics
