// The programs under test on a played terminal: the terminals' answers, the
// dialogue texts, and the steps of an ODDSUM pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "oddsum/texts.h"
#include "tests/hardening/terminal_model.h"
#include "tests/support/terminal_player.h"

namespace hardening {

using test_support::player_setup;
using test_support::terminal_player;

// Replies to the detection's queries (DA1 last). kitty names itself, as
// it does to XTVERSION: in a tmux pane the kitty query goes to the terminal
// around tmux only once that terminal has named itself.
inline const std::string kitty_reply = "\x1bP>|kitty(0.26.5)\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[?62;22c";
inline const std::string sixel_reply = "\x1b[?62;4;22c";
inline const std::string plain_reply = "\x1b[?62;22c"; // no pixel graphics

using oddsum_text::continue_prompt;
using oddsum_text::draw_prompt;
using oddsum_text::order_prompt;
using oddsum_text::x_prompt;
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
    // A tmux client on the terminal asks its name first: answered, tmux
    // passes the later XTVERSION replies on to its pane.
    s.version_reply = "\x1bP>|played terminal\x1b\\";
    if (pixels) {
        s.xpixel = 800;
        s.ypixel = 480;
    }
    return s;
}

// Types the order and the maximum x at the prompts written after `from`;
// true once the draw prompt shows.
inline bool enter_values(terminal_player &p, const std::string &order, const std::string &x,
                         std::size_t from = 0) {
    if (!p.wait_for(order_prompt, 10000, from)) return false;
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

// The graphics failure report for this message, its lines ended as a
// terminal shows them.
inline std::string graphics_failure(const std::string &message) {
    return oddsum_text::graphics_error_before + message + oddsum_text::graphics_error_after +
           "\r\n" + oddsum_text::program_aborted + "\r\n";
}

// The report's first line for a pass of this order on a screen of
// `columns` pixel columns.
inline std::string timings_line(int order, int columns) {
    return oddsum_text::timings_before + std::to_string((order + 1) / 2 * columns) +
           oddsum_text::timings_after;
}

// The pixel columns of ODDSUM's braille screen on the played 80-column
// terminal: 80 cells of 2 pixels.
inline constexpr int braille_columns = 160;

// The exit status from a wait status; a value far below any exit status
// when the program did not exit.
inline int exit_status(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - status;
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

// Q at the continue prompt: the program ends with 0 and a sound terminal.
inline void quit_cleanly(terminal_player &p) {
    p.type("q");
    EXPECT_EQ(exit_status(p.wait_exit(10000)), 0);
    expect_terminal_sound(p);
}

} // namespace hardening
