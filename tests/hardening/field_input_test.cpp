// What real terminal sessions send and do besides plain typing: line ends as
// CR LF, Ctrl-D and Tab at a number prompt, a window of thousands of rows,
// and a resize while the picture is shown.
#include "tests/hardening/programs.h"

#include <sys/wait.h>

namespace hardening {
namespace {

// From the picture: a key closes it, the report comes, Q ends the program.
void close_and_quit(terminal_player &p, const std::string &report) {
    const std::size_t at = p.output().size();
    p.type("x");
    ASSERT_TRUE(p.wait_for(continue_prompt, 10000, at)) << p.output().substr(at);
    EXPECT_NE(p.output().find(report, at), std::string::npos) << p.output().substr(at);
    quit_cleanly(p);
}

// A CR directly followed by LF is one Enter, at the number prompts and at
// the key prompts; a lone LF is still Enter.
TEST(FieldInput, CrLfIsOneLineEnd) {
    struct case_ {
        const char *what;
        const char *order_and_x; // typed at the order prompt
        const char *draw_key;    // typed at the draw prompt
    };
    const case_ cases[] = {
        {"CR LF in one piece", "601\r\n25\r\n", "\r\n"},
        {"lone LF", "601\n25\n", "\n"},
        {"lone CR", "601\r25\r", "\r"},
    };
    for (const case_ &c : cases) {
        [&] {
            SCOPED_TRACE(c.what);
            terminal_player p(oddsum_on(plain_reply, false));
            ASSERT_TRUE(p.wait_for(order_prompt, 10000));
            p.type(c.order_and_x);
            ASSERT_TRUE(p.wait_for(draw_prompt, 10000)) << p.output();
            p.pump(300);
            EXPECT_EQ(p.output().find(enter_graphics), std::string::npos)
                << "a line end started the drawing";
            const std::size_t at = p.output().size();
            p.type(c.draw_key);
            ASSERT_TRUE(p.wait_for(image_start(plain_reply), 10000, at));
            p.pump(300);
            EXPECT_EQ(p.output().find(continue_prompt, at), std::string::npos)
                << "a line end closed the picture";
            close_and_quit(p, timings_line(601, braille_columns));
        }();
    }
}

// Ctrl-D on an empty number line ends the input (error 100); in a typed
// line it does nothing. A Tab separates like a blank.
TEST(FieldInput, CtrlDAndTabAtANumberPrompt) {
    {
        SCOPED_TRACE("Ctrl-D on an empty line");
        terminal_player p(oddsum_on(plain_reply, false));
        ASSERT_TRUE(p.wait_for(order_prompt, 10000));
        p.type("\x04");
        EXPECT_EQ(exit_status(p.wait_exit(10000)), 100);
        EXPECT_NE(p.output().find("Runtime error 100"), std::string::npos) << p.output();
        expect_terminal_sound(p);
    }
    struct case_ {
        const char *what;
        const char *typed;
        int order;
    };
    const case_ cases[] = {
        {"Ctrl-D in a typed line",
         "6\x04"
         "01\r",
         601},
        {"Tab after the number", "601\t9\r", 601},
        {"Tab before the number", "\t15\r", 15},
    };
    for (const case_ &c : cases) {
        [&] {
            SCOPED_TRACE(c.what);
            terminal_player p(oddsum_on(plain_reply, false));
            ASSERT_TRUE(p.wait_for(order_prompt, 10000));
            p.type(c.typed);
            ASSERT_TRUE(p.wait_for(x_prompt, 10000)) << p.output();
            p.type("25\r");
            ASSERT_TRUE(p.wait_for(draw_prompt, 10000));
            const std::size_t at = p.output().size();
            p.type(" ");
            ASSERT_TRUE(p.wait_for(image_start(plain_reply), 10000, at));
            close_and_quit(p, timings_line(c.order, braille_columns));
        }();
    }
}

// A braille screen of thousands of text rows: the frame's height is capped
// at 32767 pixel rows, which is no whole number of cells; the last cell row
// is shown, never written past.
TEST(FieldInput, TallBrailleTerminals) {
    for (int rows : {8191, 8192, 32767}) {
        [&] {
            SCOPED_TRACE(std::to_string(rows) + " rows");
            player_setup s = oddsum_on(plain_reply, false);
            s.rows = rows;
            terminal_player p(s);
            ASSERT_TRUE(enter_values(p, "1", "25"));
            const std::size_t at = p.output().size();
            p.type(" ");
            ASSERT_TRUE(p.wait_for(image_start(plain_reply), 30000, at)) << p.output().substr(at);
            close_and_quit(p, timings_line(1, braille_columns));
        }();
    }
}

// A resize while the picture is shown: the screen is cleared and the whole
// picture sent again (cells and kitty images alike), at once.
TEST(FieldInput, ResizeAtThePictureShowsItWhole) {
    for (const std::string *reply : {&plain_reply, &kitty_reply}) {
        [&] {
            SCOPED_TRACE(*reply == plain_reply ? "braille" : "kitty");
            terminal_player p(oddsum_on(*reply));
            ASSERT_TRUE(enter_values(p, "601", "25"));
            const std::size_t opened = p.output().size();
            p.type(" ");
            ASSERT_TRUE(p.wait_for(image_start(*reply), 10000, opened));
            p.pump(300);
            const std::size_t shown = p.output().size();
            const std::string first = p.output().substr(opened, shown - opened);
            p.resize(10, 40);
            ASSERT_TRUE(p.wait_for("\x1b[2J", 10000, shown)) << "no clear after the resize";
            p.pump(300);
            const std::size_t small = p.output().size();
            p.resize(24, 80);
            ASSERT_TRUE(p.wait_for("\x1b[2J", 10000, small));
            p.pump(300);
            // What the first showing sent after the opening's clear comes again
            // after the last clear, byte for byte: the same cells, or the same
            // kitty transfer.
            const std::string clear = "\x1b[2J\x1b[H";
            const std::size_t first_clear = first.find(clear);
            const std::size_t last_clear = p.output().rfind(clear);
            ASSERT_NE(first_clear, std::string::npos);
            ASSERT_GT(last_clear, small);
            EXPECT_TRUE(first.substr(first_clear) == p.output().substr(last_clear))
                << "the picture is not sent whole again";
            close_and_quit(p, timings_line(601, *reply == kitty_reply ? 800 : braille_columns));
        }();
    }
}

// A resize during a long drawing: the next showing clears the screen and
// sends the whole frame, and the drawing goes on. The screen is 3200 pixels
// wide, so that the drawing lasts many seconds: the clear must come long
// before its end (where the key wait would answer the resize too).
TEST(FieldInput, ResizeDuringADrawingShowsTheWholeFrameNext) {
    for (const std::string *reply : {&plain_reply, &kitty_reply}) {
        [&] {
            SCOPED_TRACE(*reply == plain_reply ? "braille" : "kitty");
            player_setup s = oddsum_on(*reply);
            if (*reply == plain_reply) {
                s.cols = 1600;
            } else {
                s.xpixel = 3200;
            }
            terminal_player p(s);
            ASSERT_TRUE(enter_values(p, "32765", "25"));
            const std::size_t opened = p.output().size();
            p.type(" ");
            ASSERT_TRUE(p.wait_for(image_start(*reply), 20000, opened));
            const std::size_t resized = p.output().size();
            p.resize(20, 70);
            ASSERT_TRUE(p.wait_for("\x1b[2J\x1b[H", 3000, resized)) << "no clear after the resize";
            const std::size_t cleared = p.output().find("\x1b[2J\x1b[H", resized);
            ASSERT_TRUE(p.wait_for(image_start(*reply), 10000, cleared)) << "no showing after it";
            EXPECT_EQ(p.output().find(continue_prompt), std::string::npos) << "drawing ended";
            p.type("\x03");
            EXPECT_EQ(exit_status(p.wait_exit(10000)), 255);
            expect_terminal_sound(p);
        }();
    }
}

} // namespace
} // namespace hardening
