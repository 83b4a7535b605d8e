// Hostile input at ODDSUM's prompts and key waits, and hostile terminals:
// each gives the documented behaviour or a clear error, never a crash, a hang
// or a broken terminal. On an 80 x 24 terminal without pixel graphics the
// braille screen has 160 columns, so the report's count of sines shows which
// order was taken.
#include "tests/hardening/programs.h"

#include <chrono>
#include <csignal>
#include <sys/wait.h>

namespace hardening {
namespace {

// From the draw prompt: draws, closes the graphics screen with a key and
// waits for the report; true when its first line is `expected`.
bool report_shows(terminal_player &p, const std::string &expected) {
    const std::size_t at = p.output().size();
    p.type(" ");
    if (!p.wait_for(image_start(plain_reply), 10000, at)) return false;
    p.type("x");
    return p.wait_for(continue_prompt, 10000, at) &&
           p.output().find(expected, at) != std::string::npos;
}

// From the draw prompt: true when the frame is shown with the image of
// `reply`'s terminal and the report follows a key.
bool report_shows_image(terminal_player &p, const std::string &reply) {
    const std::size_t at = p.output().size();
    p.type(" ");
    if (!p.wait_for(image_start(reply), 10000, at)) return false;
    p.type("x");
    return p.wait_for(continue_prompt, 10000, at);
}

TEST(HostileInput, PastedLineOfAMillionCharacters) {
    struct case_ {
        const char *what;
        std::string line;
        int order; // the order taken, 0: the read fails with 106
    };
    const case_ cases[] = {
        // A typed line keeps its first 126 characters; the rest is ignored.
        {"a number and blanks", "7" + std::string(999999, ' '), 7},
        {"a million digits: out of range", std::string(1000000, '9'), 0},
        {"a million letters", std::string(1000000, 'a'), 0},
    };
    for (const case_ &c : cases) {
        [&] {
            SCOPED_TRACE(c.what);
            terminal_player p(oddsum_on(plain_reply, false));
            ASSERT_TRUE(p.wait_for(order_prompt, 10000));
            p.type(c.line + "\r");
            if (c.order == 0) {
                EXPECT_EQ(exit_status(p.wait_exit(20000)), 106);
                EXPECT_NE(p.output().find("Runtime error 106"), std::string::npos);
                expect_terminal_sound(p);
                return;
            }
            ASSERT_TRUE(p.wait_for(x_prompt, 20000));
            // Only what the line holds was echoed.
            EXPECT_LT(p.output().size(), 2000u);
            p.type("25\r");
            ASSERT_TRUE(p.wait_for(draw_prompt, 10000));
            EXPECT_TRUE(report_shows(p, timings_line(c.order, braille_columns))) << p.output();
            quit_cleanly(p);
        }();
    }
}

// Bytes that are no characters of a number: NUL and the other control bytes
// (but Ctrl-C, Ctrl-Z and Ctrl-\, which are signals, and Backspace, Tab and
// Enter),
// invalid UTF-8, unknown, malformed and cut-off escape sequences, terminal
// strings. None is echoed, none ends the line, none reaches the number.
TEST(HostileInput, JunkInANumberLineIsIgnored) {
    std::string controls;
    for (char c = 0; c < 0x20; ++c)
        if (c != 0x03 && c != 0x08 && c != 0x09 && c != 0x0a && c != 0x0d && c != 0x1a &&
            c != 0x1b && c != 0x1c)
            controls += c;
    const std::string bad_utf8 = "\xff\xfe\xc0\xaf\xc3"
                                 "\xed\xa0\x80\xf4\x90\x80\x80\xe2\x82\xf8\x88\x80\x80\x80";
    const std::string escapes = "\x1b[99~\x1b[1;2;3;4;5;6;7;8;9;10;11;12z\x1b[?2004h"
                                "\x1bP1$r0m\x1b\\\x1b]11;rgb:0/0/0\x07\x1b_Gi=31;OK\x1b\\"
                                "\x1b[?62;4c\x1b[4;480;800t\x1bO\x1b[";
    terminal_player p(oddsum_on(plain_reply, false));
    ASSERT_TRUE(p.wait_for(order_prompt, 10000));
    p.type("1" + controls + "5" + bad_utf8 + escapes);
    p.pump(200); // the cut-off "ESC [" is dropped after its short wait
    p.type("\x1b[12");
    p.pump(200);
    p.type("\r");
    ASSERT_TRUE(p.wait_for(x_prompt, 10000)) << p.output();
    EXPECT_NE(p.output().find(std::string(order_prompt) + "15\r\r\n"), std::string::npos)
        << "only the digits are echoed";
    p.type("25\r");
    ASSERT_TRUE(p.wait_for(draw_prompt, 10000));
    EXPECT_TRUE(report_shows(p, timings_line(15, braille_columns))) << p.output();
    quit_cleanly(p);
}

// At a key prompt and at the graphics key wait, replies to terminal queries
// are consumed whole and never taken as a key; any key ends the wait, also
// one without a PC code.
TEST(HostileInput, JunkAtKeyWaitsIsNoKey) {
    const std::vector<std::string> replies = {
        "\x1bP1$r0m\x1b\\",
        "\x1b[?62;4c",
        "\x1b_Gi=31;OK\x1b\\",
        "\x1b[?2;0;1000;1000S",
        "\x1b[?2026;2$y",
        "\x1b[4;480;800t",
        "\x1b[?" + std::string(100000, '1'), // a reply that never ends
    };
    terminal_player p(oddsum_on(plain_reply, false));
    ASSERT_TRUE(enter_values(p, "7", "25"));
    for (const std::string &r : replies) {
        p.type(r);
        p.pump(150);
    }
    // A key that came while a cut-off sequence still waits for its end
    // would join it; the short wait must be over first, also on a busy
    // machine.
    p.pump(500);
    EXPECT_EQ(p.output().find(enter_graphics), std::string::npos) << "a reply started the drawing";

    p.type("\xe2\x82\xac"); // the euro sign: no code page 437 code
    ASSERT_TRUE(p.wait_for(image_start(plain_reply), 10000));
    const std::size_t at = p.output().size();
    for (const std::string &r : replies) {
        p.type(r);
        p.pump(150);
    }
    p.pump(500);
    EXPECT_EQ(p.output().find(continue_prompt, at), std::string::npos)
        << "a reply closed the graphics screen";
    p.type("\x1b[99~"); // a key sequence the decoder does not know
    ASSERT_TRUE(p.wait_for(timings_line(7, braille_columns), 10000)) << p.output().substr(at);
    quit_cleanly(p);
}

// Replies that come after the detection's deadline: consumed as replies,
// never taken as the key that ends the graphics key wait.
TEST(HostileTerminal, LateRepliesAreNoKeys) {
    for (const std::string *reply : {&kitty_reply, &sixel_reply}) {
        [&] {
            player_setup s = oddsum_on(*reply);
            // Later than the detection's long deadline of two seconds.
            s.reply_delay_ms = 2600;
            terminal_player p(s);
            ASSERT_TRUE(enter_values(p, "7", "25"));
            p.type(" ");
            // The detection gave up: the text-cell screen is drawn.
            ASSERT_TRUE(p.wait_for(image_start(plain_reply), 10000)) << p.output();
            p.pump(1500); // the reply arrives meanwhile
            EXPECT_EQ(p.output().find(continue_prompt), std::string::npos)
                << "the late reply was taken as a key";
            p.type("x");
            ASSERT_TRUE(p.wait_for(timings_line(7, braille_columns), 10000));
            quit_cleanly(p);
        }();
    }
}

// Replies that leave an APC, DCS or OSC string open, before the DA1 reply or
// after it, and replies with 8-bit introducers: the DA1 reply still counts
// (the sixel picture is shown), nothing of them is a key, and the key typed
// at the picture is taken.
TEST(HostileTerminal, RepliesLeavingAStringOpenOrInEightBits) {
    struct open_case {
        const char *what;
        std::string reply;
    };
    const std::vector<open_case> cases = {
        {"APC open before DA1", "\x1b_Gi=31;OK" + sixel_reply},
        {"DCS open before DA1", "\x1bP>|XTerm(379)" + sixel_reply},
        {"OSC open before DA1", "\x1b]11;rgb:0000/0000/0000" + sixel_reply},
        {"APC open after DA1", sixel_reply + "\x1b_Gi=31;"},
        {"8-bit CSI", "\x9b?62;4;22c"},
        {"8-bit DCS and ST, then 8-bit CSI", "\x90>|XTerm(379)\x9c\x9b?62;4;22c"},
    };
    for (const open_case &c : cases) {
        [&] {
            SCOPED_TRACE(c.what);
            terminal_player p(oddsum_on(c.reply));
            ASSERT_TRUE(enter_values(p, "7", "25"));
            const std::size_t at = p.output().size();
            p.type(" ");
            ASSERT_TRUE(p.wait_for(image_start(sixel_reply), 10000, at))
                << testing::PrintToString(p.output().substr(at));
            p.pump(500);
            EXPECT_EQ(p.output().find(continue_prompt, at), std::string::npos)
                << "a reply was taken as a key";
            p.type("x");
            ASSERT_TRUE(p.wait_for(continue_prompt, 10000, at)) << "the key was swallowed";
            quit_cleanly(p);
        }();
    }
}

// Slow links: a terminal that answers 900 ms late still gets its pixels, a
// reply in two pieces 150 ms apart is no key, and no reply outlives the
// program, whether the pass was typed ahead or Ctrl+C came during the wait.
TEST(HostileTerminal, SlowLinks) {
    {
        SCOPED_TRACE("sixel, 900 ms late");
        player_setup s = oddsum_on(sixel_reply);
        s.reply_delay_ms = 900;
        terminal_player p(s);
        ASSERT_TRUE(enter_values(p, "7", "25"));
        EXPECT_TRUE(report_shows_image(p, sixel_reply)) << p.output();
        quit_cleanly(p);
    }
    // In two pieces, in time for the detection (sixel), and after its
    // deadline, at the graphics key wait (the text-cell screen); also cut
    // right after its ESC or ESC [, which alone would be the Esc key and
    // Alt+[: those came before the deadline, their rest after it.
    struct piece_case {
        int delay;
        std::size_t split_at;
        int gap;
    };
    const std::size_t params_end = sixel_reply.find(";22c"); // ESC[?62;4 | ;22c
    for (const piece_case &c : {piece_case{0, params_end, 150}, piece_case{2100, params_end, 150},
                                piece_case{1500, 1, 800}, piece_case{1500, 2, 800}}) {
        [&] {
            const int delay = c.delay;
            SCOPED_TRACE("in two pieces, " + std::to_string(delay) + " ms late, cut after " +
                         std::to_string(c.split_at) + " bytes");
            player_setup s = oddsum_on(sixel_reply);
            s.reply_delay_ms = delay;
            s.reply_split_at = c.split_at;
            s.reply_split_gap_ms = c.gap;
            terminal_player p(s);
            ASSERT_TRUE(enter_values(p, "7", "25"));
            p.type(" ");
            // The whole reply in time for the deadline of two seconds: sixel.
            const std::string &shown = delay + c.gap < 2000 ? sixel_reply : plain_reply;
            ASSERT_TRUE(p.wait_for(image_start(shown), 10000)) << p.output();
            p.pump(delay == 0 ? 600 : 1500);
            EXPECT_EQ(p.output().find(continue_prompt), std::string::npos)
                << "a piece of the reply was taken as a key";
            p.type("x");
            ASSERT_TRUE(p.wait_for(continue_prompt, 10000));
            quit_cleanly(p);
        }();
    }
    struct ending {
        const char *what;
        bool interrupt; // Ctrl+C right after the draw key, else the pass typed ahead
        int status;
    };
    for (const ending &e : {ending{"typed ahead", false, 0}, ending{"Ctrl+C", true, 255}}) {
        [&] {
            SCOPED_TRACE(e.what);
            player_setup s = oddsum_on(sixel_reply);
            s.reply_delay_ms = 1000;
            terminal_player p(s);
            ASSERT_TRUE(p.wait_for(order_prompt, 10000));
            if (e.interrupt) {
                ASSERT_TRUE(enter_values(p, "7", "25"));
                p.type(" ");
                ASSERT_TRUE(p.wait_for("\x1b[c", 10000));
                ::kill(p.pid(), SIGINT);
            } else {
                p.type("7\r25\r xq");
            }
            const int status = p.wait_exit(15000);
            EXPECT_EQ(exit_status(status), e.status);
            EXPECT_EQ(p.replies_pending(), 0u) << "a reply would arrive after the end";
            EXPECT_EQ(p.unread_input(), 0u) << "bytes left for the shell";
            expect_terminal_sound(p);
        }();
    }
}

// A terminal whose answer comes a second after the detection gave up, in
// two pieces: the pieces reach the order prompt, where nothing of them is
// typed, whatever the cut (after the ESC, after ESC [, in the middle of the
// numbers of a window-size reply), and the order typed then is taken.
TEST(HostileTerminal, LateRepliesInPiecesAtTheOrderPrompt) {
    struct late_case {
        std::string reply;
        std::size_t cut;
        int gap;
    };
    const std::string size_reply = "\x1b[4;480;800t" + plain_reply;
    const std::vector<late_case> cases = {
        {plain_reply, 1, 500}, {plain_reply, 2, 60}, {plain_reply, 2, 500},
        {plain_reply, 3, 500}, {size_reply, 4, 500}, {size_reply, 7, 500},
    };
    for (const late_case &c : cases) {
        [&] {
            SCOPED_TRACE(testing::PrintToString(c.reply.substr(0, c.cut)) + " | " +
                         testing::PrintToString(c.reply.substr(c.cut)) + ", " +
                         std::to_string(c.gap) + " ms apart");
            player_setup s = oddsum_on(c.reply);
            s.reply_delay_ms = 3000; // the detection waits two seconds
            s.reply_split_at = c.cut;
            s.reply_split_gap_ms = c.gap;
            terminal_player p(s);
            ASSERT_TRUE(enter_values(p, "7", "25"));
            ASSERT_TRUE(report_shows(p, timings_line(7, braille_columns))) << p.output();
            std::size_t at = p.output().size();
            p.type(" ");
            ASSERT_TRUE(p.wait_for(order_prompt, 10000, at));
            at = p.output().size();
            for (int waited = 0; p.replies_pending() > 0 && waited < 10000; waited += 20)
                p.pump(20);
            p.pump(300);
            EXPECT_EQ(p.output().substr(at), "") << "a piece of the reply was typed";
            p.type("9\r");
            ASSERT_TRUE(p.wait_for(x_prompt, 10000, at)) << p.output().substr(at);
            EXPECT_EQ(p.output().substr(at, 4), "9\r\r\n");
            p.type("25\r");
            ASSERT_TRUE(p.wait_for(draw_prompt, 10000, at));
            EXPECT_TRUE(report_shows(p, timings_line(9, braille_columns))) << p.output().substr(at);
            quit_cleanly(p);
        }();
    }
}

// A terminal whose every answer comes 2.3 s after the query, in two pieces:
// the first reply of the run, cut after its ESC or ESC [, reaches the
// picture that the detection opened when it gave up. No piece is a key: the
// picture stays until x, the report follows once, and nothing is typed at
// the next order prompt; the next pass, whose reply is as late, draws too.
TEST(HostileTerminal, FirstReplyLateInPiecesAtThePicture) {
    struct late_case {
        std::size_t cut;
        int gap;
    };
    for (const late_case &c :
         {late_case{1, 60}, late_case{1, 500}, late_case{2, 60}, late_case{2, 500}}) {
        [&] {
            SCOPED_TRACE(testing::PrintToString(plain_reply.substr(0, c.cut)) + " | " +
                         testing::PrintToString(plain_reply.substr(c.cut)) + ", " +
                         std::to_string(c.gap) + " ms apart");
            player_setup s = oddsum_on(plain_reply);
            s.reply_delay_ms = 2300; // the detection waits two seconds
            s.reply_split_at = c.cut;
            s.reply_split_gap_ms = c.gap;
            terminal_player p(s);
            ASSERT_TRUE(enter_values(p, "7", "25"));
            std::size_t at = p.output().size();
            p.type(" ");
            ASSERT_TRUE(p.wait_for(image_start(plain_reply), 10000, at)) << p.output().substr(at);
            for (int waited = 0; p.replies_pending() > 0 && waited < 10000; waited += 20)
                p.pump(20);
            ASSERT_EQ(p.replies_pending(), 0u);
            p.pump(500);
            EXPECT_EQ(p.output().find(continue_prompt, at), std::string::npos)
                << "the picture closed by itself";
            p.type("x");
            ASSERT_TRUE(p.wait_for(continue_prompt, 10000, at));
            p.pump(300);
            EXPECT_EQ(p.count(continue_prompt), 1u) << "a piece of the reply began a pass";
            at = p.output().size();
            p.type(" ");
            ASSERT_TRUE(p.wait_for(order_prompt, 10000, at));
            at = p.output().size();
            p.pump(300);
            EXPECT_EQ(p.output().substr(at), "") << "a piece of the reply was typed";
            p.type("9\r");
            ASSERT_TRUE(p.wait_for(x_prompt, 10000, at)) << p.output().substr(at);
            EXPECT_EQ(p.output().substr(at, 4), "9\r\r\n");
            p.type("25\r");
            ASSERT_TRUE(p.wait_for(draw_prompt, 10000, at));
            EXPECT_TRUE(report_shows(p, timings_line(9, braille_columns))) << p.output().substr(at);
            quit_cleanly(p);
        }();
    }
}

// A terminal that never answers: the detection gives up after its deadline
// and the text-cell screen is drawn.
TEST(HostileTerminal, NeverAnswering) {
    terminal_player p(oddsum_on(""));
    ASSERT_TRUE(enter_values(p, "7", "25"));
    EXPECT_TRUE(report_shows(p, timings_line(7, braille_columns))) << p.output();
    quit_cleanly(p);
}

// A terminal that never answers: once the detection's reply is overdue by
// more than a late reply takes (until then an ESC may be its first byte),
// Esc at the draw prompt is a key at once, not after the two seconds' wait
// for a reply cut after its ESC: the picture follows within a second and a
// half, the next detection's short wait included. A q typed 0.4 s after the
// Esc is a key of its own, not Alt+Q with it: Esc starts the drawing, q
// closes the picture, and the report and the continue prompt follow.
TEST(HostileTerminal, EscIsAKeyAtOnceOnceRepliesAreOverdue) {
    terminal_player p(oddsum_on(""));
    ASSERT_TRUE(enter_values(p, "7", "25"));
    // The first detection waits its two seconds for a reply that never comes;
    // then the terminal stays silent for as long as a late reply may take.
    ASSERT_TRUE(report_shows(p, timings_line(7, braille_columns))) << p.output();
    p.pump(3000);

    std::size_t at = p.output().size();
    p.type(" ");
    ASSERT_TRUE(enter_values(p, "7", "25", at));
    at = p.output().size();
    const auto typed = std::chrono::steady_clock::now();
    p.type("\x1b");
    ASSERT_TRUE(p.wait_for(image_start(plain_reply), 10000, at)) << p.output().substr(at);
    EXPECT_LT(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(1500))
        << "Esc waited for a reply that is overdue";
    p.type("x");
    ASSERT_TRUE(p.wait_for(continue_prompt, 10000, at));

    at = p.output().size();
    p.type(" ");
    ASSERT_TRUE(enter_values(p, "7", "25", at));
    at = p.output().size();
    p.type("\x1b");
    p.pump(400);
    p.type("q");
    ASSERT_TRUE(p.wait_for(continue_prompt, 10000, at))
        << "the picture stayed: q was no key of its own";
    EXPECT_NE(p.output().find(image_start(plain_reply), at), std::string::npos);
    EXPECT_NE(p.output().find(timings_line(7, braille_columns), at), std::string::npos);
    EXPECT_TRUE(p.running()) << "q ended the program";
    quit_cleanly(p);
}

// Terminals without a display adapter: the graphics error report, one key,
// exit status 1, and no escape sequence written at all.
TEST(HostileTerminal, DumbOrUnsetTermReportsNoGraphics) {
    for (const char *term : {"TERM=dumb", ""}) {
        [&] {
            SCOPED_TRACE(*term ? term : "TERM unset");
            player_setup s = oddsum_on(plain_reply, false);
            s.env = environment(term);
            terminal_player p(s);
            ASSERT_TRUE(enter_values(p, "7", "25"));
            p.type("\x1b[A"); // the key decoder still knows xterm's cursor keys
            ASSERT_TRUE(p.wait_for(graphics_failure("Graphics hardware not detected"), 10000))
                << p.output();
            p.type("x");
            EXPECT_EQ(exit_status(p.wait_exit(10000)), 1);
            EXPECT_EQ(p.output().find('\x1b'), std::string::npos);
            expect_terminal_sound(p);
        }();
    }
}

// A GRAPHICS_DRIVER that names no driver (with a colour sequence in it, too)
// is ignored: the detected driver draws, and nothing of the value reaches
// the terminal.
TEST(HostileTerminal, UnknownGraphicsDriverIsIgnored) {
    for (const char *value : {"GRAPHICS_DRIVER=vga", "GRAPHICS_DRIVER=vga\x1b[31mred"}) {
        SCOPED_TRACE(value);
        player_setup s = oddsum_on(plain_reply);
        s.env.push_back(value);
        terminal_player p(s);
        ASSERT_TRUE(enter_values(p, "7", "25"));
        ASSERT_TRUE(report_shows(p, timings_line(7, braille_columns))) << p.output();
        EXPECT_EQ(p.output().find("\x1b[31m"), std::string::npos);
        EXPECT_EQ(p.output().find("VGA"), std::string::npos);
        EXPECT_EQ(p.output().find(".DRV"), std::string::npos);
        quit_cleanly(p);
    }
}

// Terminals of 1 x 1 and 2 x 1 cells: a pass that ends normally where the
// driver's screen has at least two columns, else the graphics error report
// and status 1.
TEST(HostileTerminal, TinyTerminals) {
    struct case_ {
        const char *what;
        int cols, rows, xpixel, ypixel;
        const char *lang;
        const std::string &reply;
        int columns; // max_x + 1 of the screen; 0: graphics cannot open
    };
    const case_ cases[] = {
        {"1 x 1 braille", 1, 1, 0, 0, "LANG=C.UTF-8", plain_reply, 2},
        {"2 x 1 braille", 2, 1, 0, 0, "LANG=C.UTF-8", plain_reply, 4},
        {"1 x 1 ascii", 1, 1, 0, 0, "LANG=C", plain_reply, 0},
        {"2 x 1 ascii", 2, 1, 0, 0, "LANG=C", plain_reply, 2},
        {"1 x 1 kitty", 1, 1, 10, 20, "LANG=C.UTF-8", kitty_reply, 10},
        {"2 x 1 kitty", 2, 1, 20, 20, "LANG=C.UTF-8", kitty_reply, 20},
        {"1 x 1 sixel: no row left above the last text row", 1, 1, 10, 20, "LANG=C.UTF-8",
         sixel_reply, 0},
    };
    for (const case_ &c : cases) {
        [&] {
            SCOPED_TRACE(c.what);
            player_setup s = oddsum_on(c.reply);
            s.cols = c.cols;
            s.rows = c.rows;
            s.xpixel = c.xpixel;
            s.ypixel = c.ypixel;
            s.env = environment("TERM=xterm", c.lang);
            terminal_player p(s);
            ASSERT_TRUE(enter_values(p, "7", "25"));
            const std::size_t at = p.output().size();
            p.type(" ");
            if (c.columns == 0) {
                ASSERT_TRUE(p.wait_for(oddsum_text::program_aborted, 10000, at)) << p.output();
                EXPECT_NE(p.output().find(oddsum_text::graphics_error_before, at),
                          std::string::npos);
                p.type("x");
                EXPECT_EQ(exit_status(p.wait_exit(10000)), 1);
                expect_terminal_sound(p);
                return;
            }
            ASSERT_TRUE(p.wait_for(enter_graphics, 10000, at)) << p.output().substr(at);
            p.pump(100);
            p.type("x");
            ASSERT_TRUE(p.wait_for(timings_line(7, c.columns), 10000, at)) << p.output().substr(at);
            quit_cleanly(p);
        }();
    }
}

// A resize while the graphics screen is open changes nothing until the
// next opening, which sees the new size.
TEST(HostileTerminal, ResizeWhileTheGraphicsScreenIsOpen) {
    terminal_player p(oddsum_on(plain_reply, false));
    ASSERT_TRUE(enter_values(p, "7", "25"));
    p.type(" ");
    ASSERT_TRUE(p.wait_for(image_start(plain_reply), 10000));
    p.resize(30, 100);
    p.pump(200);
    p.resize(1, 1);
    p.pump(200);
    p.resize(30, 100);
    p.pump(200);
    p.type("x");
    ASSERT_TRUE(p.wait_for(timings_line(7, braille_columns), 10000)) << p.output();
    ASSERT_TRUE(p.wait_for(continue_prompt, 10000));
    p.type(" ");
    ASSERT_TRUE(enter_values(p, "7", "25"));
    EXPECT_TRUE(report_shows(p, timings_line(7, 200))) << p.output();
    quit_cleanly(p);
}

} // namespace
} // namespace hardening
