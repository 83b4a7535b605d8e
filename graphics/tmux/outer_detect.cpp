#include "graphics/tmux/outer_detect.h"

#include <algorithm>

#include "graphics/detect/multiplexer.h"
#include "graphics/detect/reply_router.h"
#include "graphics/encode/kitty.h"
#include "graphics/graph_codes.h"
#include "graphics/tmux/passthrough.h"
#include "graphics/tmux/passthrough_option.h"

namespace graphics {

std::string tmux_query_bytes(bool ask_outer) {
    std::string q = query_bytes(tmux_own_queries);
    if (ask_outer) q += query_bytes(outer_queries, tmux_wrap);
    return q;
}

std::string tmux_kitty_query_bytes() {
    return query_bytes(outer_kitty_query, tmux_wrap);
}

tmux_pane_clients pane_clients_of(const std::vector<tmux_client> &clients) {
    tmux_pane_clients of_pane;
    long long latest = -1;
    for (const tmux_client &c : clients) {
        if (!of_pane_on_terminal(c)) continue;
        ++of_pane.count;
        if (names_multiplexer(c.termname)) of_pane.multiplexer = true;
        if (c.shows && c.active) of_pane.active_shown = true;
        if (c.activity > latest) {
            latest = c.activity;
            of_pane.latest = c;
        }
    }
    return of_pane;
}

tmux_pane_clients tmux_clients_of_pane() {
    std::vector<tmux_client> clients;
    if (!read_tmux_clients(clients)) return {};
    return pane_clients_of(clients);
}

namespace {

// The outer terminal's replies take the way through tmux twice; a slow link
// makes that longer still.
constexpr int reply_deadline_ms = long_deadline_ms;

// What tmux's client tells of the terminal around tmux without asking it
// (da1 false when it tells nothing sure): kitty (TERM xterm-kitty) has
// kitty graphics; "sixel" among the features is sixel; the client's cell
// size is the cell size.
terminal_replies told_by_client(const tmux_client &client) {
    terminal_replies r;
    r.kitty = client.termname == "xterm-kitty";
    r.sixel = comma_list_has(client.features, "sixel");
    r.da1 = r.kitty || r.sixel;
    r.cell_width = std::max(0, client.cell_width);
    r.cell_height = std::max(0, client.cell_height);
    return r;
}

// A round of the write in progress (`context`: the run's outer_detection).
void take_round(const reply_round &round, void *context) {
    outer_detection &state = *static_cast<outer_detection *>(context);
    if (round.write == state.asking) state.rounds.push_back(round);
}

// Writes `bytes` with these rounds to come and waits for them; the rounds
// that came in time are left in state.rounds.
void ask_through_pane(outer_detection &state, const std::string &bytes,
                      std::initializer_list<query_set> rounds) {
    state.record.sent += bytes;
    state.rounds.clear();
    ask_terminal(bytes, rounds, take_round, reply_deadline_ms, &state.asking, &state);
    state.asking = 0;
}

// The outer terminal's replies come to the pane that is active when they
// come; to any other they would be typed in. Looked at right before each
// write of wrapped queries.
bool pane_still_active() {
    return tmux_clients_of_pane().active_shown;
}

} // namespace

terminal_knowledge detect_in_tmux(const terminal_facts &facts) {
    outer_detection &state = outer_detect_part();
    state.record = tmux_detection_record{};
    // A tmux or GNU screen around this tmux would take the passthrough
    // strings for its own pane's title: nothing goes through to it.
    // Every client of the pane counts, not only the one tmux names for it:
    // tmux hands passthrough on to each that shows the pane's window.
    std::vector<tmux_client> snapshot;
    if (!read_tmux_clients(snapshot)) snapshot.clear();
    const tmux_pane_clients clients = pane_clients_of(snapshot);
    const tmux_client &client = clients.latest;
    const bool multiplexer_around = clients.multiplexer;
    const terminal_replies told = told_by_client(client);
    const bool cells_told = told.cell_width > 0 && told.cell_height > 0;
    const bool pane_pixels =
        plausible_pixel_size(facts.xpixel, facts.ypixel, facts.cols, facts.rows);
    // No client attached to the session, no terminal around tmux: nothing to
    // pass through. A kitty image left by a program killed outright is
    // deleted for it.
    const bool passthrough = !multiplexer_around && clients.count > 0 &&
                             tmux_passthrough_enable(tmux_wrap_each(kitty_delete_ours()));
    state.record.passthrough = passthrough;
    state.record.option = tmux_passthrough_found();
    // The outer terminal is asked only where nothing else tells, and only
    // from the pane its replies come back to.
    const bool learned_at_this_size =
        state.outer_learned && state.learned_cols == facts.cols && state.learned_rows == facts.rows;
    const char *not_active = "not asked: the pane is not the active one on an attached client";
    bool ask_outer = false;
    if (!passthrough) {
        state.record.outer = multiplexer_around ? "not asked: the client is a multiplexer"
                                                : "not asked: no passthrough";
    } else if (learned_at_this_size) {
        state.record.outer = "told earlier in this run";
    } else if (!state.outer_learned && told.da1 && (cells_told || pane_pixels)) {
        state.record.outer = "told by tmux (client_termname, client_termfeatures)";
        keep_judged_clients(snapshot);
    } else if (clients.active_shown && pane_still_active()) {
        // The clients that come later are judged by their own XTVERSION
        // replies to tmux (tmux/pane_view.h, takes_images).
        keep_judged_clients(snapshot);
        state.record.outer = state.outer_learned
                                 ? "asked through passthrough again: the pane has another size"
                                 : "asked through passthrough";
        ask_outer = true;
    } else if (state.outer_learned) {
        state.record.outer = "told earlier in this run, at another size of the pane (not asked "
                             "again: the pane is not the active one on an attached client)";
    } else {
        state.record.outer = not_active;
    }

    ask_through_pane(state, tmux_query_bytes(ask_outer),
                     ask_outer ? std::initializer_list<query_set>{tmux_own_queries, outer_queries}
                               : std::initializer_list<query_set>{tmux_own_queries});
    terminal_knowledge known;
    known.in_tmux = true;
    known.asked = true;
    known.passthrough = passthrough;
    if (!state.rounds.empty()) known.tmux_sixel = state.rounds[0].told().sixel;
    const bool outer_answered = ask_outer && state.rounds.size() > 1;
    reply_round outer;
    if (outer_answered) outer = state.rounds[1];
    // The kitty query, an APC string, only for a terminal that has named
    // itself as no multiplexer (a tmux around tmux answers XTVERSION with
    // its own name; GNU screen does not answer it), and only while its
    // replies still come to this pane.
    const terminal_replies named = outer.told();
    bool complete = outer_answered;
    if (!outer_answered) {
        if (ask_outer) state.record.outer = "asked through passthrough, not answered in time";
    } else if (!named.named || named.tmux) {
        state.record.outer = named.named ? "asked through passthrough: it named itself a "
                                           "multiplexer, so no kitty query"
                                         : "asked through passthrough: it did not name itself, "
                                           "so no kitty query";
    } else if (!pane_still_active()) {
        state.record.outer = "asked through passthrough; no kitty query: the pane is no longer "
                             "the active one on an attached client";
        complete = false;
    } else {
        ask_through_pane(state, tmux_kitty_query_bytes(), {outer_kitty_query});
        if (!state.rounds.empty()) outer.update(state.rounds[0]);
        complete = !state.rounds.empty();
    }
    if (outer_answered && complete) {
        state.learned = outer.told();
        state.outer_learned = true;
        state.learned_cols = facts.cols;
        state.learned_rows = facts.rows;
    }
    if (outer_answered && (complete || !state.outer_learned)) {
        // Not all of it kept where a round is missing: asked again next time.
        known.terminal = outer.told();
    } else if (state.outer_learned) {
        // Asked again and not answered this time: what it told before.
        known.terminal = state.learned;
    } else if (!ask_outer && passthrough) {
        known.terminal = told;
    }
    if (known.tmux_sixel) known.client_sixel = comma_list_has(client.features, "sixel");
    return known;
}

adapter detect_through_tmux_pane(const terminal_facts &facts, int16_t forced) {
    const adapter found = choose_adapter(facts, detect_in_tmux(facts), forced);
    const bool through_pane = found.output == output_kind::tmux_pane;
    if (!through_pane) tmux_passthrough_restore();
    if (through_pane && found.driver == driver_kitty) tmux_passthrough_kitty_shown();
    return found;
}

const tmux_detection_record &last_tmux_detection() {
    return outer_detect_part().record;
}

} // namespace graphics
