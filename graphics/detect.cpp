#include "graphics/detect.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "graphics/detect_tmux.h"
#include "graphics/drivers.h"
#include "graphics/graph.h"
#include "graphics/terminal_sequences.h"
#include "services/console.h"
#include "services/terminal.h"

namespace graphics {

namespace {

constexpr int reply_deadline_ms = 300;
constexpr int largest_screen = 32767; // coordinates are signed 16-bit

// The kitty reply payload "Gi=31;OK": keys before ';', message after.
bool kitty_ok(std::string_view payload) {
    if (payload.empty() || payload[0] != 'G') return false;
    const std::size_t semi = payload.find(';');
    if (semi == std::string_view::npos || payload.substr(semi + 1) != "OK") return false;
    std::string_view keys = payload.substr(1, semi - 1);
    while (!keys.empty()) {
        const std::size_t comma = keys.find(',');
        if (keys.substr(0, comma) == "i=" + std::to_string(seq::kitty_query_id)) return true;
        if (comma == std::string_view::npos) break;
        keys.remove_prefix(comma + 1);
    }
    return false;
}

long long monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool names_utf8(const char *s) {
    return s != nullptr && (strcasestr(s, "UTF-8") != nullptr || strcasestr(s, "UTF8") != nullptr);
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
            while (j < n && static_cast<unsigned char>(b[j]) >= 0x20 &&
                   static_cast<unsigned char>(b[j]) <= 0x3F)
                ++j;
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
            if (!private_mode && final == 't' && params.size() >= 3 && params[0] == 4) {
                r.text_height_px = static_cast<int>(params[1]);
                r.text_width_px = static_cast<int>(params[2]);
            }
            i = j + 1;
        } else if (kind == '_' || kind == 'P' || kind == ']' || kind == '^') {
            // A string up to ST; only the kitty reply (APC "G...") counts.
            const std::size_t st = b.find("\x1b\\", i + 2);
            if (st == std::string_view::npos) break; // incomplete
            if (kind == '_' && kitty_ok(b.substr(i + 2, st - (i + 2)))) r.kitty = true;
            i = st + 2;
        } else {
            i += 2;
        }
    }
    return r;
}

std::string query_bytes(bool kitty_and_sixel, bool ask_pixel_size) {
    std::string q;
    if (kitty_and_sixel) {
        q += seq::kitty_query;
        q += seq::sixel_limit_query;
    }
    if (ask_pixel_size) q += seq::text_area_query;
    q += seq::da1_query; // every terminal answers DA1, so its reply ends the wait
    return q;
}

adapter choose_adapter(const terminal_facts &facts, const terminal_replies &replies, bool asked) {
    adapter a;
    a.cols = facts.cols;
    a.rows = facts.rows;
    int px_w = facts.xpixel;
    int px_h = facts.ypixel;
    auto plausible = [&](int w, int h) { return w >= 2 * facts.cols && h >= 4 * facts.rows; };
    if (!plausible(px_w, px_h) && asked) {
        px_w = replies.text_width_px;
        px_h = replies.text_height_px;
    }
    if (asked && replies.da1 && facts.rows > 0 && plausible(px_w, px_h)) {
        a.cell_height = px_h / facts.rows;
        if (replies.kitty) {
            a.driver = driver_kitty;
            a.width = px_w;
            a.height = px_h;
        } else if (replies.sixel) {
            // The last text row stays free, so an image never makes the
            // terminal scroll.
            a.driver = driver_sixel;
            a.width = px_w;
            a.height = px_h - a.cell_height;
            if (replies.sixel_max_width > 0 && a.width > replies.sixel_max_width)
                a.width = replies.sixel_max_width;
            if (replies.sixel_max_height > 0 && a.height > replies.sixel_max_height)
                a.height = replies.sixel_max_height;
        }
    }
    if (a.driver == 0) {
        a.cell_height = 0;
        const driver_row *text = find_driver(facts.utf8 ? driver_braille : driver_ascii);
        a.driver = text->id;
        a.width = facts.cols * text->cell_dots_x;
        a.height = facts.rows * text->cell_dots_y;
    }
    if (a.width > largest_screen) a.width = largest_screen;
    if (a.height > largest_screen) a.height = largest_screen;
    return a;
}

bool locale_is_utf8() {
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (loc != static_cast<locale_t>(nullptr)) {
        const bool utf8 = names_utf8(nl_langinfo_l(CODESET, loc));
        freelocale(loc);
        if (utf8) return true;
    }
    // The locale may not be installed; the environment still says what the
    // terminal was set up for. The first one set decides.
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *v = std::getenv(name);
        if (v != nullptr && *v != '\0') return names_utf8(v);
    }
    return false;
}

int16_t detect_adapter(adapter &found) {
    if (!rt::stdout_is_terminal()) return grNotDetected;
    const char *term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return grNotDetected;

    terminal_facts facts;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        facts.cols = ws.ws_col;
        facts.rows = ws.ws_row;
        facts.xpixel = ws.ws_xpixel;
        facts.ypixel = ws.ws_ypixel;
    } else {
        facts.cols = 80;
        facts.rows = 24;
    }
    facts.utf8 = locale_is_utf8();

    if (!rt::stdin_is_terminal()) {
        // Replies could not be read: no questions, text cells.
        found = choose_adapter(facts, terminal_replies{}, false);
        return grOk;
    }

    if (inside_tmux()) return detect_in_tmux(facts, found);

    rt::terminal_enter_raw();
    const bool size_known = facts.xpixel >= 2 * facts.cols && facts.ypixel >= 4 * facts.rows;
    // The Linux console would print the APC string as text, and it has no
    // sixel graphics to ask about. A tmux seen from elsewhere (over ssh)
    // would make the kitty query its pane's title.
    const bool multiplexer =
        std::strncmp(term, "tmux", 4) == 0 || std::strncmp(term, "screen", 6) == 0;
    const std::string query =
        query_bytes(std::strcmp(term, "linux") != 0 && !multiplexer, !size_known);
    rt::flush_output();
    rt::write_bytes(query.data(), query.size());
    rt::flush_output();

    std::string received;
    terminal_replies replies;
    const long long deadline = monotonic_ms() + reply_deadline_ms;
    while (!replies.da1) {
        const long long left = deadline - monotonic_ms();
        if (left <= 0) break;
        char buffer[512];
        const long got = rt::terminal_read(buffer, sizeof buffer, static_cast<int>(left));
        if (got <= 0) break; // the deadline passed, or input ended
        received.append(buffer, static_cast<std::size_t>(got));
        replies = parse_replies(received);
    }
    // What was read goes on to the console: keys typed during the wait stay
    // typed-ahead keys, and the replies, with those that come after the
    // deadline, are consumed whole by the key decoding.
    rt::return_input(received.data(), received.size());
    found = choose_adapter(facts, replies, true);
    return grOk;
}

} // namespace graphics
