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
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "graphics/drivers.h"
#include "graphics/graph.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_replies.h"

namespace graphics {

namespace {

// What this run has learned about the terminal.
struct terminal_memory {
    bool listening = false;   // the reply handler is installed
    bool silent = false;      // a detection got no reply at all: the short deadline
    bool inside_tmux = false; // XTVERSION named tmux
    bool any_reply = false;   // some reply came since the last queries went out
    std::string round;        // replies since the last DA1 reply
    terminal_replies known;   // what the last complete set of replies said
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
    memory.known = parse_replies(memory.round);
    memory.round.clear();
    if (memory.known.tmux) memory.inside_tmux = true;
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

int16_t detect_adapter(adapter &found) {
    std::string override_name;
    const int16_t forced = driver_override(override_name);
    if (forced == grInvalidDriver) return grInvalidDriver;

    if (!rt::stdout_is_terminal()) return grNotDetected;
    const char *term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return grNotDetected;

    const terminal_facts facts = read_facts();
    // Text drivers need no answers; and replies could not be read from
    // anything but a terminal.
    if (forced == driver_braille || forced == driver_ascii || !rt::stdin_is_terminal()) {
        found = choose_adapter(facts, terminal_replies{}, false, forced);
        return grOk;
    }

    rt::terminal_enter_raw();
    if (!memory.listening) {
        rt::set_reply_handler(take_reply);
        memory.listening = true;
    }
    query_context context;
    context.term = term;
    context.inside_tmux = memory.inside_tmux || environment_says_tmux(term);
    context.size_known = facts.xpixel >= 2 * facts.cols && facts.ypixel >= 4 * facts.rows;
    context.forced = forced;
    const std::string query = query_bytes(plan_queries(context));

    const int wait_ms = memory.silent ? short_deadline_ms : long_deadline_ms;
    rt::flush_output();
    const long long deadline = rt::monotonic_ms() + wait_ms;
    memory.any_reply = false;
    rt::replies_expect(deadline);
    if (memory.observer.sent != nullptr) memory.observer.sent(query, wait_ms);
    rt::write_bytes(query.data(), query.size());
    rt::flush_output();
    // Keys typed meanwhile stay typed-ahead keys; replies come to
    // take_reply, also those of an earlier detection that were late.
    const bool answered = rt::replies_await(deadline);
    if (!answered && !memory.any_reply) memory.silent = true;
    // Fresh replies, or what the last complete set said.
    found = choose_adapter(facts, memory.known, true, forced);
    return grOk;
}

} // namespace graphics
