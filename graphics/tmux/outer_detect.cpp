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
    tmux_client latest;
    latest.activity = -1;
    for (const tmux_client &c : clients) {
        if (!of_pane_on_terminal(c)) continue;
        ++of_pane.count;
        if (names_multiplexer(c.termname) || names_multiplexer(c.termtype))
            of_pane.multiplexer = true;
        if (c.shows && c.active) of_pane.active_shown = true;
        if (c.activity > latest.activity) latest = c;
    }
    terminal_replies &told = of_pane.told;
    told.kitty = latest.termname == "xterm-kitty";
    told.sixel = comma_list_has(latest.features, "sixel");
    told.da1 = told.kitty || told.sixel;
    told.cell_width = std::max(0, latest.cell_width);
    told.cell_height = std::max(0, latest.cell_height);
    return of_pane;
}

tmux_pane_clients tmux_clients_of_pane() {
    std::vector<tmux_client> clients;
    read_tmux_clients(clients);
    return pane_clients_of(clients);
}

namespace {

void take_round(const reply_round &round, void *context) {
    outer_detection &state = *static_cast<outer_detection *>(context);
    if (round.write == state.asking) state.rounds.push_back(round);
}

// The outer terminal's replies take the way through tmux twice.
void ask_through_pane(outer_detection &state, const std::string &bytes,
                      std::initializer_list<query_set> rounds) {
    state.rounds.clear();
    ask_terminal(bytes, rounds, take_round, long_deadline_ms, &state.asking, &state);
    state.asking = 0;
}

// Whether the outer terminal is asked now, record.outer saying why.
// `snapshot`'s clients are judged when tmux tells or it is asked; later ones
// by their XTVERSION replies to tmux.
bool plan_outer(outer_detection &state, const terminal_facts &facts, bool passthrough,
                const std::vector<tmux_client> &snapshot, const tmux_pane_clients &clients) {
    const char *&why = state.record.outer;
    const terminal_replies &told = clients.told;
    const bool cells_told = told.cell_width > 0 && told.cell_height > 0;
    const bool learned = state.outer_learned;
    if (!passthrough) {
        why = clients.multiplexer ? "not asked: the client is a multiplexer"
                                  : "not asked: no passthrough";
    } else if (learned && state.learned_cols == facts.cols && state.learned_rows == facts.rows) {
        why = "told earlier in this run";
    } else if (!learned && told.da1 &&
               (cells_told ||
                plausible_pixel_size(facts.xpixel, facts.ypixel, facts.cols, facts.rows))) {
        why = "told by tmux (client_termname, client_termfeatures)";
        keep_judged_clients(snapshot);
    } else if (clients.active_shown && tmux_clients_of_pane().active_shown) {
        why = learned ? "asked through passthrough again: the pane has another size"
                      : "asked through passthrough";
        keep_judged_clients(snapshot);
        return true;
    } else if (learned) {
        why = "told earlier in this run, at another size of the pane (not asked again: the pane "
              "is not the active one on an attached client)";
    } else {
        why = "not asked: the pane is not the active one on an attached client";
    }
    return false;
}

} // namespace

terminal_knowledge detect_in_tmux(const terminal_facts &facts) {
    outer_detection &state = outer_detect_part();
    // Every client of the pane counts: tmux hands passthrough on to each that
    // shows the window, and a tmux or GNU screen would take it for a title.
    std::vector<tmux_client> snapshot;
    read_tmux_clients(snapshot);
    const tmux_pane_clients clients = pane_clients_of(snapshot);
    // No client attached: no terminal around tmux. The guardian deletes the
    // kitty image of a program killed outright.
    const bool passthrough = !clients.multiplexer && clients.count > 0 &&
                             tmux_passthrough_enable(tmux_wrap_each(kitty_delete_ours()));
    state.record =
        tmux_detection_record{passthrough, clients.multiplexer, "", tmux_passthrough_found()};
    const bool ask_outer = plan_outer(state, facts, passthrough, snapshot, clients);
    if (ask_outer)
        ask_through_pane(state, tmux_query_bytes(true), {tmux_own_queries, outer_queries});
    else
        ask_through_pane(state, tmux_query_bytes(false), {tmux_own_queries});

    terminal_knowledge known;
    known.asked = true;
    known.in_tmux = true;
    known.passthrough = passthrough;
    if (!state.rounds.empty()) known.tmux_sixel = state.rounds[0].told().sixel;
    known.client_sixel = known.tmux_sixel && clients.told.sixel;
    // What it told earlier, at any size, where it is not answering now.
    if (state.outer_learned)
        known.terminal = state.learned;
    else if (!ask_outer && passthrough)
        known.terminal = clients.told;
    if (!ask_outer) return known;
    const char *&why = state.record.outer;
    if (state.rounds.size() < 2) {
        why = "asked through passthrough, not answered in time";
        return known;
    }
    // The kitty query only to a terminal that named itself as no
    // multiplexer (GNU screen does not answer), while its replies still come
    // to this pane.
    reply_round outer = state.rounds[1];
    const terminal_replies named = outer.told();
    bool complete = true;
    if (!named.named) {
        why = "asked through passthrough: it did not name itself, so no kitty query";
    } else if (named.tmux) {
        why = "asked through passthrough: it named itself a multiplexer, so no kitty query";
    } else if (!tmux_clients_of_pane().active_shown) {
        why = "asked through passthrough; no kitty query: the pane is no longer the active one "
              "on an attached client";
        complete = false;
    } else {
        ask_through_pane(state, tmux_kitty_query_bytes(), {outer_kitty_query});
        complete = !state.rounds.empty();
        if (complete) outer.update(state.rounds[0]);
    }
    // Kept only when whole: a missing round is asked again.
    if (complete) {
        state.learned = outer.told();
        state.outer_learned = true;
        state.learned_cols = facts.cols;
        state.learned_rows = facts.rows;
    }
    if (complete || !state.outer_learned) known.terminal = outer.told();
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
