// The programs under test on a played terminal: the terminals' answers, the
// dialogue texts, and the steps of an ODDSUM pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/hardening/terminal_player.h"
#include "tests/support/pty_session.h"

namespace hardening {

// Replies to the detection's queries (the kitty query, DA1 last).
inline const std::string kitty_reply = "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c";
inline const std::string sixel_reply = "\x1b[?62;4;22c";
inline const std::string plain_reply = "\x1b[?62;22c"; // no pixel graphics

inline const char order_prompt[] = "(in the range 1 to 32765, suggest about 601) : ";
inline const char x_prompt[] = "Enter the maximum X value (suggest about 25) : ";
inline const char draw_prompt[] = "Press any key to draw graphs (Q to quit) ...";
inline const char continue_prompt[] = "Press any key to continue (Q to quit) ...";
inline const char enter_graphics[] = "\x1b[?1049h";

inline std::vector<std::string> environment(const std::string &term = "TERM=xterm",
                                            const std::string &lang = "LANG=C.UTF-8") {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    if (!term.empty()) env.push_back(term);
    if (!lang.empty()) env.push_back(lang);
    // The sanitizer build's settings reach the programs under test.
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char *value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    return env;
}

// ODDSUM on a terminal of 80 x 24 cells (800 x 480 pixels when `pixels`)
// that answers with `reply`.
inline player_setup oddsum_on(const std::string &reply, bool pixels = true) {
    player_setup s;
    s.argv = {ODDSUM_BIN};
    s.env = environment();
    s.reply = reply;
    if (pixels) {
        s.xpixel = 800;
        s.ypixel = 480;
    }
    return s;
}

// Whether the program died of sig. Under ThreadSanitizer, which holds a
// signal raised inside a handler until the handler returns, the handler's
// own fallback ends it instead: exit status 128 + sig.
inline bool died_of(int status, int sig) {
#if defined(__SANITIZE_THREAD__)
    if (WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig) return true;
#endif
    return WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

// Types the order and the maximum x; true once the draw prompt shows.
inline bool enter_values(terminal_player &p, const std::string &order, const std::string &x) {
    if (!p.wait_for(order_prompt, 10000)) return false;
    const std::size_t at = p.output().size();
    p.type(order + "\r");
    if (!p.wait_for(x_prompt, 10000, at)) return false;
    p.type(x + "\r");
    return p.wait_for(draw_prompt, 10000, at);
}

// The marker of a shown frame for each kind of terminal.
inline std::string image_start(const std::string &reply) {
    if (reply == kitty_reply) return "\x1b_Ga=T";
    if (reply == sixel_reply) return "\x1bP0;0;0q";
    return "\xe2\xa0"; // a braille cell
}

// The report's first line for a pass of this order on a screen of
// `columns` pixel columns.
inline std::string timings_line(int order, int columns) {
    return "Timings for " + std::to_string((order + 1) / 2 * columns) + " sine calculations are:";
}

// The program left the terminal sound: its settings as they were, the
// alternate screen left, the cursor shown, no image left, nothing half
// written.
inline void expect_terminal_sound(const terminal_player &p, bool check_settings = true) {
    const terminal_state state = replay_terminal(p.output());
    EXPECT_EQ(unsound(state), "");
    if (check_settings) {
        EXPECT_TRUE(test_support::same_terminal_settings(p.settings(), p.initial_settings()))
            << "the terminal's settings were not put back";
    }
}

} // namespace hardening
