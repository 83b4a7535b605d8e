// Bytes for the terminal around tmux: the wrapping itself, kitty chunks
// wrapped one by one, and sixel images split where one wrapped string would
// be too long for tmux, checked by unwrapping and decoding what arrives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fake_terminal.h"
#include "graphics/drivers.h"
#include "graphics/encode/kitty.h"
#include "graphics/encode/kitty_placeholders.h"
#include "graphics/encode/sixel.h"
#include "graphics/encode/utf8.h"
#include "graphics/frame.h"
#include "graphics/given_adapter.h"
#include "graphics/graph.h"
#include "graphics/screen_output.h"
#include "graphics/tmux/pane_output.h"
#include "graphics/tmux/pane_view.h"
#include "graphics/tmux/passthrough.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_sequences.h"
#include "tests/graphics/outside_passthrough.h"
#include "tests/graphics/sixel_paint.h"

using graphics::frame;

namespace {

// The way out of a screen whose images go through tmux (made at its first
// call, after the layer's state is there).
const graphics::screen_output &through_tmux() {
    return graphics::tmux_pane_output();
}

// What reaches the terminal around tmux: the wrapped strings handed on
// (ESC ESC becoming ESC), each placed by its own cursor move in the outer
// terminal's cells, between a save (ESC 7) and a restore (ESC 8) of the
// outer cursor. Returns each handed-on image with the cell it was placed at
// (a cursor move sent to tmux plainly would place nothing: none may come).
struct placed {
    int row = 0, col = 0; // the outer terminal's cell, from 0
    std::string bytes;
};
std::vector<placed> play_through_tmux(const std::string &out) {
    std::vector<placed> found;
    std::size_t i = 0;
    bool saved = false;
    while (i < out.size()) {
        if (out.compare(i, 7, "\x1bPtmux;") != 0) {
            ADD_FAILURE() << "unexpected byte " << int(out[i]) << " at " << i;
            return found;
        }
        std::string inner;
        std::size_t j = i + 7;
        for (;;) {
            EXPECT_LT(j + 1, out.size()) << "wrapped string not ended";
            if (j + 1 >= out.size()) return found;
            if (out[j] == '\x1b' && out[j + 1] == '\x1b') {
                inner += '\x1b';
                j += 2;
            } else if (out[j] == '\x1b' && out[j + 1] == '\\') {
                j += 2;
                break;
            } else {
                EXPECT_NE(out[j], '\x1b') << "a lone ESC inside a wrapped string";
                inner += out[j++];
            }
        }
        i = j;
        placed p;
        if (inner.rfind("\x1b"
                        "7\x1b[",
                        0) == 0) {
            EXPECT_FALSE(saved) << "the cursor saved twice";
            saved = true;
            const std::size_t h = inner.find('H');
            EXPECT_EQ(std::sscanf(inner.c_str() + 4, "%d;%d", &p.row, &p.col), 2) << inner;
            --p.row;
            --p.col;
            inner.erase(0, h + 1);
        } else {
            EXPECT_TRUE(saved) << "an image without its own placement";
            if (!found.empty()) {
                p.row = found.back().row;
                p.col = found.back().col;
            }
        }
        if (inner.size() >= 2 && inner.compare(inner.size() - 2, 2,
                                               "\x1b"
                                               "8") == 0) {
            EXPECT_TRUE(saved);
            saved = false;
            inner.erase(inner.size() - 2);
        }
        if (!inner.empty()) {
            p.bytes = inner;
            found.push_back(p);
        }
    }
    EXPECT_FALSE(saved) << "the outer cursor not restored";
    return found;
}

// Paints a two-colour sixel image (register 1 white, the rest of its
// raster black) into `canvas` from pixel row y0.
void paint_sixel(const std::string &s, int y0, std::vector<std::vector<int>> &canvas) {
    ASSERT_EQ(s.rfind("\x1bP0;0;0q\"1;1;", 0), 0u);
    int w = 0, h = 0;
    const std::vector<int> paint = graphics_test::sixel_paint(s, w, h);
    ASSERT_EQ(paint.size(), static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h && y0 + y < int(canvas.size()); ++y)
        for (int x = 0; x < w; ++x)
            canvas[y0 + y][x] = paint[static_cast<std::size_t>(y) * w + x] == 1 ? 1 : 0;
}

// A 300 x 90 frame with a diagonal, a border and a few dense rows, so that
// the sixel image is a few kilobytes.
frame busy_frame() {
    frame f;
    graphics::frame_init(f, 300, 90);
    graphics::frame_line(f, 0, 0, 299, 89);
    graphics::frame_line(f, 0, 89, 299, 0);
    for (int y = 0; y < 90; y += 7)
        for (int x = y % 3; x < 300; x += 3)
            graphics::frame_set(f, x, y);
    return f;
}

} // namespace

TEST(TmuxPassthrough, WrapDoublesEveryEscAndEndsWithSt) {
    EXPECT_EQ(graphics::tmux_wrap("\x1b[c"), "\x1bPtmux;\x1b\x1b[c\x1b\\");
    EXPECT_EQ(graphics::tmux_wrap("\x1b_Gi=31;AAAA\x1b\\"),
              "\x1bPtmux;\x1b\x1b_Gi=31;AAAA\x1b\x1b\\\x1b\\");
    EXPECT_EQ(graphics::tmux_wrap(""), "\x1bPtmux;\x1b\\");
    EXPECT_EQ(graphics::tmux_wrap("\x1b\x1b"), "\x1bPtmux;\x1b\x1b\x1b\x1b\x1b\\");
}

TEST(TmuxPassthrough, KittyChunksAreWrappedOneByOne) {
    // Noise makes the PNG large enough for several chunks.
    frame f;
    graphics::frame_init(f, 400, 300);
    unsigned seed = 12345;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            seed = seed * 1103515245u + 12345u;
            if (seed >> 16 & 1) graphics::frame_set(f, x, y);
        }
    const std::string plain = graphics::encode_kitty(f, 7301);
    std::size_t chunks = 0;
    for (std::size_t at = plain.find("\x1b_G"); at != std::string::npos;
         at = plain.find("\x1b_G", at + 1))
        ++chunks;
    ASSERT_GT(chunks, 2u);

    // The pane's top left at row 3, column 10 of the outer terminal.
    graphics::driver_bytes image;
    image.images.push_back({plain, graphics::image_place::home, 0, true});
    const std::string out = graphics::output_bytes(through_tmux(), image, {3, 10});
    const std::vector<placed> got = play_through_tmux(out);
    ASSERT_EQ(got.size(), chunks);
    EXPECT_EQ(got[0].row, 3);
    EXPECT_EQ(got[0].col, 10);
    std::string joined;
    for (const placed &p : got) {
        EXPECT_EQ(p.bytes.rfind("\x1b_G", 0), 0u);
        EXPECT_EQ(p.bytes.find("\x1b\\"), p.bytes.size() - 2) << "one chunk per wrapped string";
        EXPECT_LE(p.bytes.size(), 4096u + 64u);
        joined += p.bytes;
    }
    EXPECT_EQ(joined, plain);
}

TEST(TmuxPassthrough, SixelWholeWhenSmallSplitAtTextRowsWhenNot) {
    const frame f = busy_frame();
    const int cell_height = 13;
    struct {
        std::size_t max;
        int top, bottom;
        bool whole;
    } cases[] = {
        {graphics::tmux_passthrough_max, 0, 89, true},
        {graphics::tmux_passthrough_max, 26, 89, true}, // from text row 2
        {1500, 0, 89, false},
        {1500, 39, 83, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.max << " rows " << c.top << "-" << c.bottom);
        // The pane's top left at row 2, column 41 of the outer terminal.
        graphics::driver_bytes image;
        image.images = graphics::sixel_pieces(f, c.top, c.bottom, cell_height,
                                              graphics::tmux_image_room(c.max));
        const std::string out = graphics::output_bytes(through_tmux(), image, {2, 41});
        const std::vector<placed> got = play_through_tmux(out);
        if (c.whole) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].row, 2 + c.top / cell_height);
            EXPECT_EQ(got[0].col, 41);
            EXPECT_EQ(got[0].bytes, graphics::encode_sixel(f, c.top, c.bottom));
            continue;
        }
        ASSERT_GT(got.size(), 1u);
        // Each piece within the limit, at its own row, top to bottom; and
        // together, painted in order, exactly the frame's rows.
        std::vector<std::vector<int>> canvas(f.height, std::vector<int>(f.width, -1));
        int previous_row = -1;
        for (const placed &p : got) {
            EXPECT_LE(p.bytes.size() + 5, c.max);
            EXPECT_GT(p.row, previous_row);
            EXPECT_EQ(p.col, 41);
            previous_row = p.row;
            paint_sixel(p.bytes, (p.row - 2) * cell_height, canvas);
        }
        for (int y = c.top; y <= c.bottom; ++y)
            for (int x = 0; x < f.width; ++x)
                ASSERT_EQ(canvas[y][x], graphics::frame_pixel(f, x, y) ? 1 : 0)
                    << "pixel " << x << "," << y;
        if (c.bottom + 1 < f.height) {
            EXPECT_EQ(canvas[c.bottom + 1][0], -1) << "nothing painted below the last row";
        }
    }
}

namespace {

// Opens a fixed adapter whose images go through tmux, draws a line, shows
// it at the key wait and closes: what the fake terminal (standing where
// tmux is) receives.
std::string fixed_through_tmux(int16_t driver, bool placeholders = false,
                               bool shown_again = false) {
    // Not in a pane of the tmux the tests may run in: the pane is at the
    // outer terminal's top left.
    ::unsetenv("TMUX_PANE");
    graphics::use_adapter(graphics::terminal_adapter(driver, 160, 100, 20, true, placeholders));
    int16_t d = graphics::DETECT, mode = 0;
    graphics::initgraph(d, mode, "");
    graphics::moveto(0, 50);
    graphics::lineto(159, 50);
    graphics::present_before_wait();
    // As after a stop's end or a resize, or tmux's redraw of the pane.
    if (shown_again) {
        services::write_bytes("<again>", 7);
        graphics::reshow_whole_screen();
    }
    services::write_bytes("<shown>", 7);
    services::flush_output();
    graphics::closegraph();
    services::terminal_restore();
    return std::to_string(d);
}

} // namespace

TEST(TmuxPassthrough, ShownAndLeftThroughTmuxOnAFakeTerminal) {
    const std::string enter = services::seq::enter_screen;
    const std::string leave = services::seq::leave_screen;
    for (const int16_t driver : {graphics::driver_kitty, graphics::driver_sixel}) {
        SCOPED_TRACE(driver);
        fake_terminal_setup setup;
        const fake_terminal_run run =
            run_on_fake_terminal(setup, [driver] { return fixed_through_tmux(driver); });
        EXPECT_EQ(run.report, std::to_string(driver));
        // Placed inside the passthrough (outside tmux here the pane is at the
        // top left): kitty at the top, sixel at the text row of its line.
        // A kitty image's id is the process id of the program that shows it.
        const std::string id = std::to_string(run.pid);
        const std::string image = driver == graphics::driver_kitty
                                      ? "\x1bPtmux;\x1b\x1b"
                                        "7\x1b\x1b[1;1H\x1b\x1b_Ga=T,f=100,i=" +
                                            id + ",q=2,C=1,m=0;"
                                      : "\x1bPtmux;\x1b\x1b"
                                        "7\x1b\x1b[3;1H\x1b\x1bP0;0;0q\"1;1;160;";
        const std::size_t shown = run.written.find(image);
        ASSERT_NE(shown, std::string::npos) << testing::PrintToString(run.written);
        // tmux itself gets only the screen's sequences and cursor moves:
        // no image, no APC it would take as a title.
        const std::string plain = outside_passthrough(run.written);
        EXPECT_EQ(plain.find("\x1b_"), std::string::npos) << testing::PrintToString(plain);
        EXPECT_EQ(plain.find("\x1bP"), std::string::npos) << testing::PrintToString(plain);
        EXPECT_EQ(plain.rfind(enter, 0), 0u) << testing::PrintToString(plain);
        const std::string del = "\x1bPtmux;\x1b\x1b_Ga=d,d=I,i=" + id + ",q=2\x1b\x1b\\\x1b\\";
        const std::string tail =
            "<shown>" + (driver == graphics::driver_kitty ? del : "") + leave + "\x1b[H\x1b[2J";
        EXPECT_EQ(run.written.substr(run.written.size() - tail.size()), tail);
    }
}

// kitty 0.28 and later: the image is placed virtually over the pane's cells
// (16 x 5 here), and the cells that show it go to tmux as text: each row
// starts with a placeholder carrying its row and column 0, in the image's
// colour, and the rest follow on. Sent once; the image is deleted on
// leaving.
TEST(TmuxPassthrough, KittyUnicodePlaceholdersOnAFakeTerminal) {
    fake_terminal_setup setup;
    setup.reply = "\x1b[?62;22c"; // tmux's DA1, awaited before the image is shown again
    const fake_terminal_run run = run_on_fake_terminal(
        setup, [] { return fixed_through_tmux(graphics::driver_kitty, true); });
    EXPECT_EQ(run.report, "1");
    // The image's id follows from the process id: its low byte (1 to 255) is
    // the cells' colour, its high byte the third mark of each row's first
    // cell.
    struct placeholder_image {
        long low, high;
        std::string id, image;
    };
    const auto of_run = [](long pid) {
        placeholder_image p{pid % 255 + 1, pid / 255 % 256, "", ""};
        p.id = std::to_string(p.high * (1L << 24) + p.low);
        p.image = "\x1bPtmux;\x1b\x1b_Ga=T,f=100,i=" + p.id + ",q=2,U=1,c=16,r=5,m=0;";
        return p;
    };
    const placeholder_image first = of_run(run.pid);
    const std::string &image = first.image;
    const long low = first.low, high = first.high;
    const std::string &id = first.id;
    const std::size_t shown = run.written.find(image);
    ASSERT_NE(shown, std::string::npos) << testing::PrintToString(run.written);
    const std::string cell = "\xf4\x8e\xbb\xae"; // U+10EEEE
    const auto cells_of = [&cell](long low, long high) {
        std::string cells;
        for (int r = 0; r < 5; ++r) {
            cells += "\x1b[" + std::to_string(r + 1) + ";1H\x1b[38;5;" + std::to_string(low) + "m" +
                     cell + graphics::utf8(graphics::kitty_placeholder_marks[r]) +
                     "\xcc\x85" // U+0305: column 0
                     + graphics::utf8(graphics::kitty_placeholder_marks[high]);
            for (int c = 1; c < 16; ++c)
                cells += cell;
        }
        return cells + "\x1b[39m";
    };
    const std::string cells = cells_of(low, high);
    const std::size_t at = run.written.find(cells, shown);
    ASSERT_NE(at, std::string::npos) << testing::PrintToString(run.written);
    EXPECT_EQ(run.written.find(cells, at + 1), std::string::npos) << "the cells are sent once";

    // Shown again after the screen was cleared: the image and its cells
    // again (without them the image shows nowhere).
    const fake_terminal_run again = run_on_fake_terminal(
        setup, [] { return fixed_through_tmux(graphics::driver_kitty, true, true); });
    const std::size_t cleared = again.written.find("<again>");
    ASSERT_NE(cleared, std::string::npos);
    const placeholder_image second = of_run(again.pid);
    const std::size_t image_again = again.written.find(second.image, cleared);
    ASSERT_NE(image_again, std::string::npos) << testing::PrintToString(again.written);
    EXPECT_NE(again.written.find(cells_of(second.low, second.high), image_again), std::string::npos)
        << testing::PrintToString(again.written.substr(cleared));
    // Rows 1 and 2 are numbered by the protocol's second and third marks.
    EXPECT_EQ(graphics::utf8(graphics::kitty_placeholder_marks[1]), "\xcc\x8d"); // U+030D
    EXPECT_EQ(graphics::utf8(graphics::kitty_placeholder_marks[2]), "\xcc\x8e"); // U+030E
    const std::string del = "\x1bPtmux;\x1b\x1b_Ga=d,d=I,i=" + id + ",q=2\x1b\x1b\\\x1b\\";
    EXPECT_NE(run.written.find(del, at), std::string::npos);
    EXPECT_EQ(outside_passthrough(run.written).find("\x1b_"), std::string::npos);
}
