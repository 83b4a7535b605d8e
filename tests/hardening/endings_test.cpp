// Every way a program ends leaves the terminal sound: its settings as they
// were, the main screen, the cursor shown, no kitty image, no escape string
// half written. The terminal is played byte for byte (kitty and sixel
// terminals answer the detection), and all the program wrote is replayed.
// Quitting with Q, error 106 and Ctrl-C at a prompt or at the graphics key
// wait of a braille screen are in the end-to-end tests (tmux).
#include "sinbench/texts.h"
#include "tests/hardening/programs.h"
#include "tests/support/deadline.h"
#include "tests/support/ended_as.h"

#include <csignal>
#include <optional>
#include <sys/wait.h>

namespace hardening {
namespace {

struct ending {
    const char *name;
    int signal;        // sent with kill(); 0: `typed` is typed
    const char *typed; // a key that ends the program
    int exit_status;   // -1: the program dies of `dies_of`
    int dies_of;
};

const ending endings[] = {
    {"Ctrl-C", 0, "\x03", 255, 0},
    {"Ctrl-\\", 0, "\x1c", -1, SIGQUIT},
    {"SIGTERM", SIGTERM, "", -1, SIGTERM},
    {"SIGHUP", SIGHUP, "", -1, SIGHUP},
};

void end_it(terminal_player &p, const ending &e) {
    if (e.signal != 0)
        ::kill(p.pid(), e.signal);
    else
        p.type(e.typed);
}

void expect_status(int status, const ending &e) {
    EXPECT_TRUE(test_support::ended_as(status, e.exit_status, e.dies_of));
}

struct terminal_kind {
    const char *name;
    const std::string &reply;
};
const terminal_kind pixel_terminals[] = {{"kitty", kitty_reply}, {"sixel", sixel_reply}};

TEST(OddsumEndings, AtTheGraphicsKeyWaitOfPixelTerminals) {
    for (const terminal_kind &t : pixel_terminals)
        for (const ending &e : endings) {
            [&] {
                SCOPED_TRACE(std::string(t.name) + ", " + e.name);
                terminal_player p(oddsum_on(t.reply));
                ASSERT_TRUE(enter_values(p, "601", "25")) << p.output();
                p.type(" ");
                ASSERT_TRUE(p.wait_for(image_start(t.reply), 10000)) << p.output();
                p.pump(100);
                end_it(p, e);
                expect_status(p.wait_exit(10000), e);
                expect_terminal_sound(p);
            }();
        }
}

TEST(OddsumEndings, AtThePrompts) {
    struct place {
        const char *name;
        const char *typed; // typed before the ending
        const char *shown; // shown once the program waits there
    };
    const place places[] = {
        {"order prompt, half a number typed", "12", "12"},
        {"maximum x prompt", "601\r", x_prompt},
        {"draw prompt", "601\r25\r", draw_prompt},
    };
    for (const place &at : places)
        for (const ending &e : endings) {
            [&] {
                SCOPED_TRACE(std::string(at.name) + ", " + e.name);
                terminal_player p(oddsum_on(plain_reply));
                ASSERT_TRUE(p.wait_for(order_prompt, 10000));
                p.type(at.typed);
                ASSERT_TRUE(p.wait_for(at.shown, 10000)) << p.output();
                end_it(p, e);
                expect_status(p.wait_exit(10000), e);
                expect_terminal_sound(p);
            }();
        }
}

// Order 32765 on 800 columns draws for seconds, and the frame is shown as it
// grows: the ending comes while images are being sent.
TEST(OddsumEndings, DuringALongDrawing) {
    for (const terminal_kind &t : pixel_terminals)
        for (const ending &e : {endings[1], endings[2], endings[3]}) {
            [&] {
                SCOPED_TRACE(std::string(t.name) + ", " + e.name);
                terminal_player p(oddsum_on(t.reply));
                ASSERT_TRUE(enter_values(p, "32765", "25"));
                const std::size_t at = p.output().size();
                p.type(" ");
                ASSERT_TRUE(p.wait_for(image_start(t.reply), 20000, at))
                    << "no showing while drawing";
                EXPECT_EQ(p.output().find(continue_prompt), std::string::npos) << "drawing ended";
                end_it(p, e);
                expect_status(p.wait_exit(10000), e);
                expect_terminal_sound(p);
            }();
        }
}

// The graphics probe on a terminal of `t`'s kind, showing an image of
// random dots far larger than the terminal's buffer holds: kitty's, a PNG
// of one bit a pixel, is about 260 KB of base64, where a pseudo-terminal
// holds 64 KB and the player may have read as much before it stops.
player_setup large_image_on(const terminal_kind &t) {
    player_setup s = oddsum_on(t.reply);
    s.argv = {GRAPHICS_STOP_PROBE, "key", "noise"};
    s.xpixel = 1600;
    s.ypixel = 960;
    return s;
}

// The terminal stops reading as soon as the image begins, so that it
// cannot all be read away: the program blocks in the middle of the image's
// DCS or APC string.
void show_large_image_to_a_terminal_that_stops_reading(terminal_player &p, const terminal_kind &t) {
    ASSERT_TRUE(p.stop_reading_at(image_start(t.reply), 20000)) << p.output();
    p.pump(500);
}

// A signal comes while the program is blocked inside the image string: the
// ending must close the string (CAN, ST), end a kitty transfer in chunks,
// delete the image and leave. The terminal reads again either at once, or
// only after the program has ended (a stalled link, output held for
// seconds): then the ending neither waits behind the showing thread's write
// nor gives its own bytes up; it drops what the terminal has not read, to
// make room, and its bytes cancel whatever the cut left open, so the
// terminal is sound whenever it reads again.
TEST(GraphicsEndings, ImageCutOffByASignalIsClosed) {
    for (const terminal_kind &t : pixel_terminals)
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            for (bool reads_after_the_end : {false, true}) {
                [&] {
                    SCOPED_TRACE(std::string(t.name) + ", signal " + std::to_string(sig) +
                                 (reads_after_the_end ? ", reading after the end" : ""));
                    terminal_player p(large_image_on(t));
                    show_large_image_to_a_terminal_that_stops_reading(p, t);
                    ::kill(p.pid(), sig);
                    if (reads_after_the_end) {
                        const bool ended = test_support::wait_until(
                            [&] { return !p.running(); }, 4000, 50, [&](int ms) { p.pump(ms); });
                        EXPECT_TRUE(ended) << "the ending waited for the terminal to read";
                    }
                    const int status = p.wait_exit(10000);
                    if (sig == SIGINT) {
                        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
                    } else {
                        ASSERT_TRUE(test_support::ended_as(status, -1, sig));
                    }
                    EXPECT_NE(p.output().find(image_start(t.reply)), std::string::npos);
                    EXPECT_EQ(p.output().find("ready"), std::string::npos)
                        << "the image was not cut off where the test meant";
                    expect_terminal_sound(p);
                }();
            }
}

// A continuation (SIGCONT) that comes while an ending is under way, once the
// terminal has been given back: the program must not take it again (the
// alternate screen, a hidden cursor, raw mode) on its way out.
TEST(GraphicsEndings, ContinuationDuringTheEndingTakesNothingBack) {
    for (const terminal_kind &t : pixel_terminals) {
        SCOPED_TRACE(t.name);
        player_setup s = oddsum_on(t.reply);
        s.argv = {GRAPHICS_STOP_PROBE, "continued"};
        terminal_player p(s);
        EXPECT_EQ(exit_status(p.wait_exit(20000)), 0) << p.output();
        ASSERT_NE(p.output().find(image_start(t.reply)), std::string::npos);
        expect_terminal_sound(p);
    }
}

// Stopped from outside (SIGSTOP) while the terminal reads nothing, so that
// its output is blocked, then `kill %1` (SIGTERM, SIGCONT): the ending gives
// up the bytes the terminal does not take after a bounded wait and ends the
// program by the signal, instead of waiting in a write for ever.
TEST(GraphicsEndings, EndingOfAStoppedJobOnABlockedTerminalIsBounded) {
    for (const terminal_kind &t : pixel_terminals) {
        [&] {
            SCOPED_TRACE(t.name);
            terminal_player p(large_image_on(t));
            show_large_image_to_a_terminal_that_stops_reading(p, t);
            ::kill(p.pid(), SIGSTOP);
            ::kill(p.pid(), SIGTERM);
            ::kill(p.pid(), SIGCONT);
            // The terminal still reads nothing; the program ends all the same.
            const bool ended = test_support::wait_until([&] { return !p.running(); }, 15000, 50,
                                                        [&](int ms) { p.pump(ms); });
            EXPECT_TRUE(ended) << "the ending waits for the terminal to read";
            const int status = p.wait_exit(10000);
            if (ended) {
                EXPECT_TRUE(test_support::ended_as(status, -1, SIGTERM));
            }
        }();
    }
}

// A terminal that goes away ends the program; it never waits or spins on it.
TEST(OddsumEndings, HangUpAtTheKeyWaitAndDuringTheDrawing) {
    for (const char *order : {"601", "32765"}) {
        [&] {
            SCOPED_TRACE(order);
            terminal_player p(oddsum_on(kitty_reply));
            ASSERT_TRUE(enter_values(p, order, "25"));
            p.type(" ");
            ASSERT_TRUE(p.wait_for(image_start(kitty_reply), 20000));
            p.hang_up();
            const int status = p.wait_exit(10000);
            ASSERT_NE(status, -1) << "still running after the hang-up";
            EXPECT_TRUE(test_support::ended_as(status, -1, SIGHUP));
        }();
    }
}

// Standard input a pipe, standard output the terminal: the graphics screen
// opens with text cells (nothing can be asked), and the end of the input at
// each read and key wait is error 100.
TEST(OddsumEndings, EndOfInputAtEveryReadIs100) {
    struct case_ {
        const char *input;
        const char *where;
        bool graphics_opened;
    };
    const case_ cases[] = {
        {"", "order prompt", false},
        {"601\n", "maximum x prompt", false},
        {"601\n25\n", "draw key prompt", false},
        {"601\n25\nx", "graphics key wait", true},
        {"601\n25\nxy", "continue key prompt", true},
    };
    for (const case_ &c : cases) {
        [&] {
            SCOPED_TRACE(c.where);
            player_setup s = oddsum_on("");
            s.stdin_pipe = true;
            terminal_player p(s);
            p.write_pipe(c.input);
            p.close_pipe();
            const int status = p.wait_exit(10000);
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 100);
            EXPECT_NE(p.output().find("Runtime error 100"), std::string::npos) << p.output();
            EXPECT_EQ(p.output().find(enter_graphics) != std::string::npos, c.graphics_opened);
            expect_terminal_sound(p);
        }();
    }
}

// Standard output a full device, the keyboard a terminal in raw mode.
TEST(OddsumEndings, FullOutputDeviceIs101AndTheKeyboardIsRestored) {
    player_setup s = oddsum_on(plain_reply);
    s.stdout_path = "/dev/full";
    terminal_player p(s);
    const int status = p.wait_exit(10000);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 101);
    EXPECT_NE(p.output().find("Runtime error 101"), std::string::npos) << p.output();
    expect_terminal_sound(p);
}

// A floating-point stop and crashes with the graphics screen open.
TEST(GraphicsEndings, FloatingPointStopsAndCrashesRestoreTheTerminal) {
    struct case_ {
        const char *how;
        int exit_status; // -1: dies of `dies_of`
        int dies_of;
        // The run-time error report; none for a crash or a normal end, which
        // report nothing of their own.
        std::optional<const char *> message;
    };
    const case_ cases[] = {
        {"divide", 200, 0, "Runtime error 200"},  {"overflow", 205, 0, "Runtime error 205"},
        {"invalid", 207, 0, "Runtime error 207"}, {"segv", -1, SIGSEGV, std::nullopt},
        {"abort", -1, SIGABRT, std::nullopt},     {"key", 0, 0, std::nullopt},
    };
    for (const terminal_kind &t : pixel_terminals)
        for (const case_ &c : cases) {
            [&] {
                SCOPED_TRACE(std::string(t.name) + ", " + c.how);
                player_setup s = oddsum_on(t.reply);
                s.argv = {GRAPHICS_STOP_PROBE, c.how};
                terminal_player p(s);
                ASSERT_TRUE(p.wait_for("ready", 10000)) << p.output();
                EXPECT_NE(p.output().find(image_start(t.reply)), std::string::npos);
                if (std::string(c.how) == "key") p.type("x");
                const int status = p.wait_exit(10000);
                EXPECT_TRUE(test_support::ended_as(status, c.exit_status, c.dies_of));
                if (c.message)
                    EXPECT_NE(p.output().find(*c.message), std::string::npos);
                else
                    EXPECT_EQ(p.output().find("Runtime error"), std::string::npos);
                expect_terminal_sound(p);
            }();
        }
}

// SINBENCH writes its lines and leaves the terminal as it found it.
TEST(SinbenchEndings, RunOnATerminalLeavesItAsItWas) {
    player_setup s;
    s.argv = {SINBENCH_BIN};
    s.env = environment();
    terminal_player p(s);
    const int status = p.wait_exit(30000);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(p.output(), std::string(sinbench_text::library_run) + "\r\n" +
                              sinbench_text::coprocessor_run + "\r\n" + sinbench_text::done +
                              "\r\n");
    expect_terminal_sound(p);
}

} // namespace
} // namespace hardening
