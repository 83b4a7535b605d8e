#include "graphics/detect_tmux.h"
#include "graphics/comma_list.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "graphics/encode_kitty.h"
#include "graphics/graph.h"
#include "graphics/kitty_placeholders.h"
#include "graphics/terminal_sequences.h"
#include "graphics/tmux_passthrough.h"
#include "graphics/tmux_passthrough_option.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_replies.h"

namespace graphics {

namespace {

// XTVERSION, reply DCS > | name and version ST; and the cell size in
// pixels, reply CSI 6 ; height ; width t.
constexpr char xtversion_query[] = "\x1b[>0q";
constexpr char cell_size_query[] = "\x1b[16t";
// The outer terminal's replies take the way through tmux twice; a slow link
// makes that longer still.
constexpr int reply_deadline_ms = long_deadline_ms;

tmux_detection_record record;

// The end of the first DA1 reply (ESC [ ? ... c) at or after `from`, npos
// when none is complete.
std::size_t da1_end(std::string_view b, std::size_t from) {
    for (std::size_t i = b.find("\x1b[?", from); i != std::string_view::npos;
         i = b.find("\x1b[?", i + 1)) {
        std::size_t j = i + 3;
        while (j < b.size() && (std::isdigit(static_cast<unsigned char>(b[j])) || b[j] == ';'))
            ++j;
        if (j < b.size() && b[j] == 'c') return j + 1;
    }
    return std::string_view::npos;
}

// The text of the first XTVERSION reply (DCS > | text ST) in `b`.
std::string version_text(std::string_view b) {
    const std::size_t at = b.find("\x1bP>|");
    if (at == std::string_view::npos) return {};
    const std::size_t st = b.find("\x1b\\", at + 4);
    if (st == std::string_view::npos) return {};
    return std::string(b.substr(at + 4, st - at - 4));
}

// "kitty(0.28.0)" and later offer Unicode placeholders.
bool kitty_with_placeholders(const std::string &version) {
    int major = 0, minor = 0;
    if (std::sscanf(version.c_str(), "kitty(%d.%d", &major, &minor) != 2) return false;
    return major > 0 || minor >= 28;
}

// The cell size reply CSI 6 ; height ; width t.
void cell_size(std::string_view b, int &width, int &height) {
    for (std::size_t i = b.find("\x1b[6;"); i != std::string_view::npos;
         i = b.find("\x1b[6;", i + 1)) {
        long h = 0, w = 0;
        std::size_t j = i + 4;
        for (; j < b.size() && std::isdigit(static_cast<unsigned char>(b[j])) && h < 100000; ++j)
            h = h * 10 + (b[j] - '0');
        if (j >= b.size() || b[j] != ';') continue;
        for (++j; j < b.size() && std::isdigit(static_cast<unsigned char>(b[j])) && w < 100000; ++j)
            w = w * 10 + (b[j] - '0');
        if (j < b.size() && b[j] == 't') {
            height = static_cast<int>(h);
            width = static_cast<int>(w);
            return;
        }
    }
}

} // namespace

bool inside_tmux() {
    const char *tmux = std::getenv("TMUX");
    const char *pane = std::getenv("TMUX_PANE");
    return tmux != nullptr && *tmux != '\0' && pane != nullptr && *pane != '\0';
}

std::string tmux_query_bytes(bool passthrough) {
    std::string q = xtversion_query;
    q += seq::da1_query;
    if (passthrough) {
        for (const char *query : {xtversion_query, seq::kitty_query, seq::sixel_limit_query,
                                  cell_size_query, seq::da1_query})
            q += tmux_wrap(query);
    }
    return q;
}

tmux_replies parse_tmux_replies(std::string_view bytes) {
    tmux_replies r;
    const std::size_t first = da1_end(bytes, 0);
    const std::string_view own = bytes.substr(0, first);
    const terminal_replies tmux_own = parse_replies(own);
    r.tmux_da1 = tmux_own.da1;
    r.tmux_sixel = tmux_own.sixel;
    r.tmux_version = version_text(own);
    if (first == std::string_view::npos) return r;
    const std::string_view outer = bytes.substr(first);
    r.outer = parse_replies(outer);
    const std::size_t outer_end = da1_end(outer, 0);
    const std::string_view answered = outer.substr(0, outer_end);
    r.outer_version = version_text(answered);
    r.outer_placeholders = kitty_with_placeholders(r.outer_version);
    cell_size(answered, r.cell_width, r.cell_height);
    return r;
}

bool tmux_replies_complete(const tmux_replies &r, bool passthrough) {
    return r.tmux_da1 && (!passthrough || r.outer.da1);
}

adapter choose_tmux_adapter(const terminal_facts &facts, const tmux_replies &r, bool passthrough,
                            int16_t forced) {
    // The pane's cell size: the outer terminal's word, else the pixel size
    // tmux gives the pane when it knows the outer terminal's.
    int cw = r.cell_width, ch = r.cell_height;
    if ((cw <= 0 || ch <= 0) && facts.cols > 0 && facts.rows > 0 &&
        facts.xpixel >= 2 * facts.cols && facts.ypixel >= 4 * facts.rows) {
        cw = facts.xpixel / facts.cols;
        ch = facts.ypixel / facts.rows;
    }
    const bool cells_known = cw >= 2 && ch >= 4 && facts.cols > 0 && facts.rows > 1;
    const bool outer = passthrough && r.outer.da1;
    // A tmux built with sixel lists it in its DA1 whatever the terminal
    // around it can do; it draws sixel only for a client that has it.
    const bool tmux_draws_sixel = r.tmux_sixel && (r.client_sixel || (outer && r.outer.sixel));

    terminal_replies as_pixels; // the pane as a terminal of its own
    as_pixels.da1 = true;
    if (cells_known && outer && r.outer.kitty) {
        as_pixels.kitty = true;
    } else if (cells_known && (tmux_draws_sixel || (outer && r.outer.sixel))) {
        as_pixels.sixel = true;
        if (!tmux_draws_sixel) {
            as_pixels.sixel_max_width = r.outer.sixel_max_width;
            as_pixels.sixel_max_height = r.outer.sixel_max_height;
        }
    }
    terminal_facts pane = facts;
    if (cells_known) {
        pane.xpixel = facts.cols * cw;
        pane.ypixel = facts.rows * ch;
    }
    adapter a =
        choose_adapter(pane, as_pixels, as_pixels.kitty || as_pixels.sixel || forced != 0, forced);
    a.through_tmux = passthrough &&
                     (a.driver == driver_kitty || (a.driver == driver_sixel && !tmux_draws_sixel));
    a.kitty_placeholders = a.through_tmux && a.driver == driver_kitty && r.outer_placeholders &&
                           facts.rows <= kitty_placeholder_numbers;
    // Synchronized output would hold tmux's own drawing, not the image.
    a.sync = false;
    return a;
}

namespace {

const detection_observer *watching = nullptr;

// Whether tmux's client terminal has sixel: "sixel" among the features tmux
// found in it.
bool tmux_client_has_sixel() {
    std::string features;
    return run_tmux({"display", "-p", "#{client_termfeatures}"}, features) &&
           comma_list_has(features, "sixel");
}

// The replies of the tmux detection, whenever they come.
void collect_reply(std::string_view reply) {
    record.received += reply;
    if (watching != nullptr && watching->reply != nullptr) watching->reply(reply);
}

} // namespace

void detect_in_tmux(const terminal_facts &facts, int16_t forced, const detection_observer &observer,
                    adapter &found) {
    record = tmux_detection_record{};
    // No client attached to the session, no terminal around tmux: nothing to
    // pass through. A kitty image left by a program killed outright is
    // deleted for it.
    const bool passthrough =
        tmux_client_attached() &&
        tmux_passthrough_enable(tmux_wrap(kitty_delete(seq::kitty_image_id)) +
                                tmux_wrap(kitty_delete(kitty_placeholder_image_id)));
    record.passthrough = passthrough;
    record.option = tmux_passthrough_found();

    record.sent = tmux_query_bytes(passthrough);
    watching = &observer;
    rt::set_reply_handler(collect_reply);
    rt::flush_output();
    const long long deadline = rt::monotonic_ms() + reply_deadline_ms;
    // tmux's own DA1 reply, and the outer terminal's.
    rt::replies_expect(deadline);
    if (passthrough) rt::replies_expect(deadline);
    if (observer.sent != nullptr) observer.sent(record.sent, reply_deadline_ms);
    rt::write_bytes(record.sent.data(), record.sent.size());
    rt::flush_output();
    // Keys typed meanwhile stay typed-ahead keys; replies that come later
    // are still taken as replies, never as keys.
    rt::replies_await(deadline);
    watching = nullptr;
    tmux_replies replies = parse_tmux_replies(record.received);
    if (replies.tmux_sixel) replies.client_sixel = tmux_client_has_sixel();
    found = choose_tmux_adapter(facts, replies, passthrough, forced);
    if (!found.through_tmux) tmux_passthrough_restore();
    if (found.through_tmux && found.driver == driver_kitty) tmux_passthrough_kitty_shown();
}

const tmux_detection_record &last_tmux_detection() {
    return record;
}

} // namespace graphics
