// The detection run: the terminal's facts, the GRAPHICS_DRIVER override, one
// write of queries, and the wait for the DA1 reply. Replies are read through
// the console's input (services/terminal_replies.h), which hands each to
// this file whenever it comes; what a complete set of replies told is kept
// for the rest of the run, so that replies that come after the deadline
// still count for the next drawing.
#include "graphics/detect.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "graphics/detect_tmux.h"
#include "graphics/drivers.h"
#include "graphics/graph_codes.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_replies.h"

namespace graphics {

namespace {

// What this run has learned about the terminal.
struct terminal_memory {
    bool listening = false;       // the reply handler is installed
    bool silent = false;          // a detection got no reply at all: the short deadline
    bool inside_tmux = false;     // XTVERSION named tmux
    bool any_reply = false;       // some reply came since the last queries went out
    bool identified = false;      // XTVERSION was answered: inside_tmux is known
    bool named = false;           // ... with a name, not tmux's
    std::string round;            // replies since the last DA1 reply
    std::deque<query_plan> asked; // the query writes whose DA1 reply is to come, oldest first
    terminal_replies known;       // what the replies said, each answer the latest
    detection_observer observer;
};

terminal_memory memory;

bool is_da1_reply(std::string_view r) {
    return r.size() >= 4 && r.substr(0, 3) == "\x1b[?" && r.back() == 'c';
}

// Every reply, whenever it arrives: a DA1 reply completes a set.
void take_reply(std::string_view reply) {
    memory.any_reply = true;
    if (memory.observer.reply != nullptr) memory.observer.reply(reply);
    memory.round += reply;
    if (!is_da1_reply(reply)) return;
    // The set is complete: what it answers replaces what was known.
    const terminal_replies r = parse_replies(memory.round);
    memory.round.clear();
    query_plan plan;
    plan.kitty = plan.sixel_limit = plan.sync = plan.version = plan.text_area = true;
    if (!memory.asked.empty()) {
        plan = memory.asked.front();
        memory.asked.pop_front();
    }
    terminal_replies &k = memory.known;
    k.da1 = true;
    k.sixel = r.sixel;
    if (plan.kitty) k.kitty = r.kitty;
    if (plan.sixel_limit) {
        k.sixel_max_width = r.sixel_max_width;
        k.sixel_max_height = r.sixel_max_height;
    }
    if (plan.sync) k.sync = r.sync;
    if (plan.version) {
        k.tmux = r.tmux;
        memory.identified = true;
        if (r.tmux) memory.inside_tmux = true;
        memory.named = r.named && !r.tmux;
    }
    if (plan.text_area) {
        k.text_width_px = r.text_width_px;
        k.text_height_px = r.text_height_px;
    }
}

bool names_utf8(const char *s) {
    return s != nullptr && (strcasestr(s, "UTF-8") != nullptr || strcasestr(s, "UTF8") != nullptr);
}

terminal_facts read_facts() {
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

// One write of queries, DA1 last, and the wait for the DA1 reply. True when
// every DA1 reply to come has come.
bool ask(const query_plan &plan) {
    const std::string query = query_bytes(plan);
    const int wait_ms = memory.silent ? short_deadline_ms : long_deadline_ms;
    services::flush_output();
    const long long deadline = services::monotonic_ms() + wait_ms;
    memory.any_reply = false;
    memory.asked.push_back(plan);
    services::replies_expect(deadline);
    if (memory.observer.sent != nullptr) memory.observer.sent(query, wait_ms);
    services::write_bytes(query.data(), query.size());
    services::flush_output();
    // Keys typed meanwhile stay typed-ahead keys; replies come to
    // take_reply, also those of an earlier write that were late.
    const bool answered = services::replies_await(deadline);
    if (!answered && !memory.any_reply) memory.silent = true;
    return answered;
}

} // namespace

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

int16_t driver_override(std::string &name) {
    name.clear();
    const char *value = std::getenv("GRAPHICS_DRIVER");
    if (value == nullptr || *value == '\0') return 0;
    if (const driver_row *row = find_driver_by_name(value)) return row->id;
    // The value goes into a message on the terminal: never a control byte.
    constexpr std::size_t longest = 16;
    for (const char *p = value; *p != '\0' && name.size() < longest; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        name += c >= 0x20 && c < 0x7f ? static_cast<char>(std::toupper(c)) : '?';
    }
    return grInvalidDriver;
}

void observe_detection(const detection_observer &observer) {
    memory.observer = observer;
}

void restore_reply_handler() {
    services::set_reply_handler(memory.listening ? take_reply : nullptr);
}

int16_t detect_adapter(adapter &found) {
    std::string override_name;
    const int16_t forced = driver_override(override_name);
    if (forced == grInvalidDriver) return grInvalidDriver;

    if (!services::stdout_is_terminal()) return grNotDetected;
    const char *term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return grNotDetected;

    const terminal_facts facts = read_facts();
    // Text drivers need no answers; and replies could not be read from
    // anything but a terminal.
    if (forced == driver_braille || forced == driver_ascii || !services::stdin_is_terminal()) {
        // No kitty image plainly to a multiplexer (see below).
        const bool multiplexer = forced == driver_kitty && (environment_says_tmux(term) ||
                                                            environment_inherits_multiplexer());
        found = choose_adapter(facts, terminal_replies{}, false, multiplexer ? int16_t{0} : forced);
        return grOk;
    }

    services::terminal_enter_raw();
    if (!memory.listening) {
        services::set_reply_handler(take_reply);
        memory.listening = true;
    }
    // In a tmux pane, tmux and the terminal around it are asked apart.
    if (inside_tmux()) {
        detect_in_tmux(facts, forced, memory.observer, found);
        restore_reply_handler();
        return grOk;
    }
    query_context context;
    context.term = term;
    // Where a multiplexer may be around unseen, only a terminal that named
    // itself is asked the kitty query.
    const bool name_first = environment_inherits_multiplexer();
    context.inside_tmux = memory.inside_tmux || environment_says_tmux(term) ||
                          (name_first && memory.identified && !memory.named);
    context.size_known = facts.xpixel >= 2 * facts.cols && facts.ypixel >= 4 * facts.rows;
    context.forced = forced;
    const query_plan plan = plan_queries(context);
    if (plan.kitty && !memory.identified) {
        // The first time, the terminal names itself before the kitty query
        // goes out: tmux takes an APC string as its pane's title, and TMUX
        // and TERM do not always say that tmux is there (ssh from a pane
        // with another TERM).
        query_plan first = plan;
        first.kitty = false;
        if (ask(first) && !memory.inside_tmux && (!name_first || memory.named)) {
            query_plan kitty;
            kitty.kitty = true;
            ask(kitty);
        }
    } else {
        ask(plan);
    }
    // Fresh replies, or what the last complete set said. Kitty graphics
    // chosen by GRAPHICS_DRIVER where a multiplexer that this program cannot
    // pass through is between it and the terminal (tmux not to be asked, a
    // tmux over ssh, GNU screen) would become that multiplexer's title:
    // text cells instead.
    const bool multiplexer =
        memory.inside_tmux || environment_says_tmux(term) || (name_first && !memory.named);
    found = choose_adapter(facts, memory.known, true,
                           forced == driver_kitty && multiplexer ? int16_t{0} : forced);
    return grOk;
}

} // namespace graphics
