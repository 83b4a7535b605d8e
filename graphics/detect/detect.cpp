// Detection on the program's own terminal (no tmux pane): its facts, the
// GRAPHICS_DRIVER override, the writes of queries (the kitty query, the
// first time, only once the terminal has named itself), and the wait for
// each DA1 reply. Replies are read through the console's input and handed,
// through the reply router, to this file whenever they come; what the
// latest answer to each query told is kept for the rest of the run, so that
// replies that come after the deadline still count for the next drawing.
#include "graphics/detect/detect.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "graphics/detect/detection_state.h"
#include "graphics/drivers.h"
#include "graphics/graph_codes.h"
#include "services/console.h"
#include "services/terminal.h"

namespace graphics {

namespace {

// What this run has learned about the terminal (detection_state.h).
terminal_memory &run_memory() {
    return detection_part().memory;
}

// A round of replies to the detection's queries, whenever it completes: its
// answers replace those known (`context`: the run's terminal_memory).
void take_round(const reply_round &round, void *context) {
    terminal_memory &memory = *static_cast<terminal_memory *>(context);
    memory.latest.update(round);
    if (round.told().tmux) memory.version_tmux = true;
}

// The terminal has answered XTVERSION's round (with a name or without).
bool identified() {
    return (run_memory().latest.asked & query_bit(query::version)) != 0;
}

bool names_utf8(const char *s) {
    return s != nullptr && (strcasestr(s, "UTF-8") != nullptr || strcasestr(s, "UTF8") != nullptr);
}

// True when the locale's character set (LC_CTYPE from the environment) is
// UTF-8.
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

} // namespace

terminal_facts read_terminal_facts() {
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
    return facts;
}

namespace {

// One write of queries, DA1 last, and the wait for the DA1 reply. True when
// every DA1 reply to come has come.
bool ask(query_set plan) {
    terminal_memory &memory = run_memory();
    const unsigned long before = replies_taken();
    const bool answered =
        ask_terminal(query_bytes(plan), {plan}, take_round,
                     memory.silent ? short_deadline_ms : long_deadline_ms, nullptr, &memory);
    if (!answered && replies_taken() == before) memory.silent = true;
    return answered;
}

} // namespace

driver_request driver_override() {
    driver_request request;
    const char *value = std::getenv("GRAPHICS_DRIVER");
    if (value == nullptr || *value == '\0') return request;
    // The drivers are built in, so there is no driver file to be missing: a
    // name that is not one of theirs is taken as no choice at all.
    const driver_row *row = find_driver_by_name(value);
    request.driver = row != nullptr ? row->id : int16_t{0};
    request.ignored = row == nullptr;
    return request;
}

namespace {

// Whether a multiplexer is between (detect/multiplexer.h): the environment
// of TERM `term`, tmux's word `pane` on its pane, and what the terminal's
// XTVERSION replies said in this run.
multiplexer_verdict multiplexer_now(const char *term, tmux_pane_check pane) {
    const terminal_memory &memory = run_memory();
    multiplexer_signs signs = environment_signs(term, pane);
    const terminal_replies known = memory.latest.told();
    signs.version_tmux = memory.version_tmux;
    signs.version_other = known.named && !known.tmux;
    return judge_multiplexer(signs);
}

} // namespace

int16_t driver_unless_multiplexer(int16_t forced, const char *term, tmux_pane_check pane) {
    return forced == driver_kitty && multiplexer_now(term, pane).possible ? int16_t{0} : forced;
}

adapter detect_own_terminal(const terminal_facts &facts, const char *term, int16_t forced,
                            tmux_pane_check pane) {
    const multiplexer_verdict verdict = multiplexer_now(term, pane);
    query_context context;
    context.term = term;
    // Until the terminal has named itself, a multiplexer known to be there
    // rules the kitty query out (else it waits for the naming, below);
    // after that, one that may be there does.
    context.multiplexer = identified() ? verdict.possible : verdict.known;
    context.size_known = plausible_pixel_size(facts.xpixel, facts.ypixel, facts.cols, facts.rows);
    context.forced = forced;
    const query_set plan = plan_queries(context);
    const query_set kitty = query_bit(query::kitty);
    if ((plan & kitty) != 0 && !identified()) {
        // The first time, the terminal names itself before the kitty query
        // goes out: tmux takes an APC string as its pane's title, and TMUX
        // and TERM do not always say that tmux is there (ssh from a pane
        // with another TERM).
        if (ask(plan & ~kitty) && !multiplexer_now(term, pane).possible) ask(kitty);
    } else {
        ask(plan);
    }
    // Fresh replies, or what the latest complete rounds said.
    terminal_knowledge known;
    known.asked = true;
    known.terminal = run_memory().latest.told();
    return choose_adapter(facts, known, driver_unless_multiplexer(forced, term, pane));
}

} // namespace graphics
