#include "graphics/detect_tmux.h"
#include "graphics/comma_list.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

#include "graphics/encode_kitty.h"
#include "graphics/graph_codes.h"
#include "graphics/kitty_placeholders.h"
#include "graphics/tmux_passthrough.h"
#include "graphics/tmux_passthrough_option.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_replies.h"
#include "services/terminal_sequences.h"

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

namespace {

const char *tmux_pane() {
    const char *tmux = std::getenv("TMUX");
    const char *pane = std::getenv("TMUX_PANE");
    if (tmux == nullptr || *tmux == '\0' || pane == nullptr || *pane == '\0') return nullptr;
    return pane;
}

// A number from tmux's output, 0 when there is none.
int number_or_zero(const std::string &text) {
    int n = 0;
    return std::sscanf(text.c_str(), "%d", &n) == 1 && n > 0 ? n : 0;
}

// The fields of one line that tmux printed with tabs between them.
std::vector<std::string> tab_fields(const std::string &line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab - from));
        if (tab == std::string::npos) return fields;
        from = tab + 1;
    }
}

} // namespace

tmux_pane_check check_tmux_pane() {
    static int checked = -1; // the answer, once asked
    if (checked >= 0) return static_cast<tmux_pane_check>(checked);
    tmux_pane_check answer = tmux_pane_check::none;
    if (const char *pane = tmux_pane()) {
        std::string pane_tty;
        const char *own = ::ttyname(STDOUT_FILENO);
        if (!run_tmux({"display", "-p", "-t", pane, "#{pane_tty}"}, pane_tty) || pane_tty.empty())
            answer = tmux_pane_check::unknown;
        else if (own != nullptr && pane_tty == own)
            answer = tmux_pane_check::ours;
        else
            answer = tmux_pane_check::foreign;
    }
    checked = static_cast<int>(answer);
    return answer;
}

bool inside_tmux() {
    return check_tmux_pane() == tmux_pane_check::ours;
}

bool tmux_pane_active_on_attached_client() {
    const char *pane = tmux_pane();
    std::string out;
    if (pane == nullptr || !run_tmux({"display", "-p", "-t", pane,
                                      "#{pane_active}\t#{window_active}\t#{session_attached}"},
                                     out))
        return false;
    const std::vector<std::string> f = tab_fields(out);
    return f.size() == 3 && f[0] == "1" && f[1] == "1" && number_or_zero(f[2]) > 0;
}

tmux_client_facts tmux_client_of_pane() {
    tmux_client_facts client;
    const char *pane = tmux_pane();
    std::string out;
    if (pane == nullptr ||
        !run_tmux({"display", "-p", "-t", pane,
                   "#{client_termname}\t#{client_termfeatures}\t#{client_cell_width}\t#{"
                   "client_cell_height}"},
                  out))
        return client;
    const std::vector<std::string> f = tab_fields(out);
    if (f.size() != 4) return client;
    client.termname = f[0];
    client.features = f[1];
    client.cell_width = number_or_zero(f[2]);
    client.cell_height = number_or_zero(f[3]);
    return client;
}

bool names_multiplexer(std::string_view termname) {
    return termname.substr(0, 4) == "tmux" || termname.substr(0, 6) == "screen";
}

tmux_replies outer_from_client(const tmux_client_facts &client) {
    tmux_replies r;
    r.outer.kitty = client.termname == "xterm-kitty";
    r.outer.sixel = comma_list_has(client.features, "sixel");
    r.outer.da1 = r.outer.kitty || r.outer.sixel;
    r.cell_width = client.cell_width;
    r.cell_height = client.cell_height;
    return r;
}

std::string tmux_query_bytes(bool ask_outer) {
    std::string q = xtversion_query;
    q += services::seq::da1_query;
    if (ask_outer) {
        for (const char *query :
             {xtversion_query, services::seq::kitty_query, services::seq::sixel_limit_query,
              cell_size_query, services::seq::da1_query})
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
    // A kitty image that cannot go through passthrough would reach tmux
    // plainly, and tmux takes its APC strings for the pane's title.
    if (forced == driver_kitty && !passthrough) forced = 0;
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

// The replies of the tmux detection, whenever they come.
void collect_reply(std::string_view reply) {
    record.received += reply;
    if (watching != nullptr && watching->reply != nullptr) watching->reply(reply);
}

} // namespace

namespace {

// What the outer terminal told through passthrough in this run, kept: it
// is asked once, not at every opening of the graphics screen.
tmux_replies learned;
bool outer_learned = false;

// The outer terminal's part of `from` into `to`.
void take_outer(tmux_replies &to, const tmux_replies &from) {
    to.outer = from.outer;
    to.outer_version = from.outer_version;
    to.outer_placeholders = from.outer_placeholders;
    to.cell_width = from.cell_width;
    to.cell_height = from.cell_height;
}

} // namespace

void detect_in_tmux(const terminal_facts &facts, int16_t forced, const detection_observer &observer,
                    adapter &found) {
    record = tmux_detection_record{};
    // A tmux or GNU screen around this tmux would take the passthrough
    // strings for its own pane's title: nothing goes through to it.
    const tmux_client_facts client = tmux_client_of_pane();
    const bool multiplexer_around = names_multiplexer(client.termname);
    const tmux_replies told = outer_from_client(client);
    const bool cells_told = told.cell_width > 0 && told.cell_height > 0;
    const bool pane_pixels = facts.cols > 0 && facts.rows > 0 && facts.xpixel >= 2 * facts.cols &&
                             facts.ypixel >= 4 * facts.rows;
    // No client attached to the session, no terminal around tmux: nothing to
    // pass through. A kitty image left by a program killed outright is
    // deleted for it.
    const bool passthrough =
        !multiplexer_around && tmux_client_attached() &&
        tmux_passthrough_enable(tmux_wrap(kitty_delete(services::seq::kitty_image_id)) +
                                tmux_wrap(kitty_delete(kitty_placeholder_image_id)));
    record.passthrough = passthrough;
    record.option = tmux_passthrough_found();
    // The outer terminal is asked only where nothing else tells, and only
    // from the pane its replies come back to.
    bool ask_outer = false;
    if (!passthrough) {
        record.outer = multiplexer_around ? "not asked: the client is a multiplexer"
                                          : "not asked: no passthrough";
    } else if (outer_learned) {
        record.outer = "told earlier in this run";
    } else if (told.outer.da1 && (cells_told || pane_pixels)) {
        record.outer = "told by tmux (client_termname, client_termfeatures)";
    } else if (tmux_pane_active_on_attached_client()) {
        record.outer = "asked through passthrough";
        ask_outer = true;
    } else {
        record.outer = "not asked: the pane is not the active one on an attached client";
    }

    record.sent = tmux_query_bytes(ask_outer);
    watching = &observer;
    services::set_reply_handler(collect_reply);
    services::flush_output();
    const long long deadline = services::monotonic_ms() + reply_deadline_ms;
    // tmux's own DA1 reply, and the outer terminal's.
    services::replies_expect(deadline);
    if (ask_outer) services::replies_expect(deadline);
    if (observer.sent != nullptr) observer.sent(record.sent, reply_deadline_ms);
    services::write_bytes(record.sent.data(), record.sent.size());
    services::flush_output();
    // Keys typed meanwhile stay typed-ahead keys; replies that come later
    // are still taken as replies, never as keys.
    services::replies_await(deadline);
    watching = nullptr;
    tmux_replies replies = parse_tmux_replies(record.received);
    if (ask_outer && replies.outer.da1) {
        learned = replies;
        outer_learned = true;
    }
    if (!ask_outer) {
        if (outer_learned)
            take_outer(replies, learned);
        else if (passthrough)
            take_outer(replies, told);
    }
    if (replies.tmux_sixel) replies.client_sixel = comma_list_has(client.features, "sixel");
    found = choose_tmux_adapter(facts, replies, passthrough, forced);
    if (!found.through_tmux) tmux_passthrough_restore();
    if (found.through_tmux && found.driver == driver_kitty) tmux_passthrough_kitty_shown();
}

const tmux_detection_record &last_tmux_detection() {
    return record;
}

} // namespace graphics
