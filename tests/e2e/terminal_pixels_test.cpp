// ODDSUM in real terminal emulators under a private X server. xterm as a
// VT340 with tmux inside it, kitty with and without tmux: at order 601 and
// maximum x 25 both panels are real pixels (the report counts 301 times the
// pixel width), the screenshot shows them where the pane is and nowhere
// else, and after Q the pane's allow-passthrough is as it was, its title
// unchanged, the text screen clean and no image left. xterm, kitty and
// mlterm, each without and with tmux, at two sizes, and konsole and foot
// (in weston), each without and with tmux, at one: the picture exact, pixel
// for pixel, at the text area's origin, also after a long drawing shown as
// it grew (xterm and mlterm, each without and with tmux, in a smaller
// window); xterm, kitty, mlterm and konsole, each without and with tmux,
// through a window one cell larger and one smaller. GNU screen in xterm:
// the braille screen black in every cell. termprobe in st: the lines above
// it stay.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <utility>

#include "tests/e2e/drawing_prompts.h"
#include "tests/e2e/oddsum_plot.h"
#include "tests/e2e/pixel_compare.h"
#include "tests/e2e/x_terminal.h"

namespace {

constexpr int cols = 80;
constexpr int rows = 30;

// What a region of the screenshot holds: how much of it is black, and in
// how many pixel rows a white run of 40 pixels or more (a line of the plot;
// braille dots and text never make one) crosses it.
struct region_look {
    double black = 0;
    int line_rows = 0;
};
region_look look(const screen_image &s, int x0, int y0, int x1, int y1) {
    region_look r;
    long blacks = 0, all = 0;
    for (int y = y0; y < y1 && y < s.height; ++y) {
        int run = 0, longest = 0;
        for (int x = x0; x < x1 && x < s.width; ++x) {
            ++all;
            if (s.black(x, y)) ++blacks;
            run = s.white(x, y) ? run + 1 : 0;
            if (run > longest) longest = run;
        }
        if (longest >= 40) ++r.line_rows;
    }
    r.black = all > 0 ? static_cast<double>(blacks) / static_cast<double>(all) : 0;
    return r;
}

bool panel_shown(const region_look &r) {
    return r.black > 0.6 && r.line_rows >= 2;
}

struct pixel_case {
    const char *name;
    const char *emulator;
    bool in_tmux;
};

} // namespace

class TerminalPixels : public testing::TestWithParam<pixel_case> {};

TEST_P(TerminalPixels, BothPanelsAsPixelsThenEverythingAsBefore) {
    const pixel_case &c = GetParam();
    x_terminal t(c.emulator, cols, rows, c.in_tmux, ODDSUM_BIN);
    if (!t.installed()) GTEST_SKIP() << t.why();
    if (!t.x_started()) GTEST_SKIP() << "no X server for a real terminal: " << t.why();
    ASSERT_TRUE(t.ready()) << c.emulator << " did not come up " << t.why();
    ASSERT_TRUE(t.wait_for("suggest about 601) :")) << t.screen();

    std::string option_before, title_before;
    if (c.in_tmux) {
        option_before = t.tmux("show -pv -t 0 allow-passthrough");
        title_before = t.tmux("display -p -t 0 '#{pane_title}'");
        EXPECT_EQ(t.tmux("show -pAv -t 0 allow-passthrough"), "off") << "off at the start";
    }
    t.type("601\r25\r");
    ASSERT_TRUE(t.wait_for("Press any key to draw graphs")) << t.screen();
    t.type(" ");

    // The pane: every row but tmux's status line.
    const int cw = t.window_width() / cols;
    const int ch = t.window_height() / rows;
    ASSERT_GE(cw, 5);
    ASSERT_GE(ch, 8);
    const int pane_w = cols * cw;
    const int pane_h = (c.in_tmux ? rows - 1 : rows) * ch;
    region_look upper, lower;
    screen_image shot;
    for (int i = 0; i < 150; ++i) {
        shot = t.screenshot();
        if (shot.width >= pane_w && shot.height >= pane_h) {
            upper = look(shot, 0, 0, pane_w, pane_h / 2);
            lower = look(shot, 0, pane_h / 2, pane_w, pane_h);
            if (panel_shown(upper) && panel_shown(lower)) break;
        }
        usleep(200 * 1000);
    }
    EXPECT_TRUE(panel_shown(upper))
        << "upper panel: black " << upper.black << ", line rows " << upper.line_rows;
    EXPECT_TRUE(panel_shown(lower))
        << "lower panel: black " << lower.black << ", line rows " << lower.line_rows;
    if (c.in_tmux && shot.height >= rows * ch) {
        // tmux's status line below the pane is still tmux's: green.
        int green = 0, all = 0;
        for (int x = 0; x < pane_w; x += 3, ++all)
            if (shot.green(x, (rows - 1) * ch + ch / 2)) ++green;
        EXPECT_GT(green, all / 2) << "the image stays inside the pane";
    }

    t.type(" ");
    ASSERT_TRUE(t.wait_for("Press any key to continue")) << t.screen();
    std::smatch m;
    const std::string report = t.screen();
    ASSERT_TRUE(std::regex_search(report, m, std::regex("Timings for ([0-9]+) sine"))) << report;
    const long count = std::stol(m[1]);
    EXPECT_EQ(count % 301, 0);
    EXPECT_EQ(count / 301, pane_w)
        << "301 x the pixel width of the pane, not 301 x 2 x " << cols << " braille dots";
    t.type("Q");
    ASSERT_EQ(t.exit_status(), 0);

    if (c.in_tmux) {
        EXPECT_EQ(t.tmux("show -pv -t 0 allow-passthrough"), option_before);
        EXPECT_EQ(t.tmux("show -pAv -t 0 allow-passthrough"), "off");
        EXPECT_EQ(t.tmux("display -p -t 0 '#{pane_title}'"), title_before);
        EXPECT_EQ(t.tmux("display -p -t 0 '#{alternate_on}'"), "0");
    }
    const std::string text = t.screen();
    EXPECT_EQ(text.find("\xe2\xa0"), std::string::npos) << "no braille left: " << text;
    for (const char *junk : {"tmux;", "Gi=", "q=2", "\x1b", "\x18"})
        EXPECT_EQ(text.find(junk), std::string::npos) << "nothing of the protocol shows: " << text;
    // No image left: wait for the terminal to have drawn the last state.
    region_look after;
    for (int i = 0; i < 50; ++i) {
        after = look(t.screenshot(), 0, 0, pane_w, pane_h);
        if (!panel_shown(after)) break;
        usleep(200 * 1000);
    }
    EXPECT_FALSE(panel_shown(after))
        << "black " << after.black << ", line rows " << after.line_rows;
    // Text on xterm's white, or on kitty's black without lines.
    EXPECT_TRUE(after.black < 0.3 || after.line_rows == 0)
        << "black " << after.black << ", line rows " << after.line_rows;
}

INSTANTIATE_TEST_SUITE_P(RealTerminals, TerminalPixels,
                         testing::Values(pixel_case{"XtermVt340InTmux", "xterm", true},
                                         pixel_case{"KittyInTmux", "kitty", true},
                                         pixel_case{"Kitty", "kitty", false}),
                         [](const testing::TestParamInfo<pixel_case> &info) {
                             return std::string(info.param.name);
                         });

// The picture exact on the screen: the capture of the terminal's window
// holds, at the text area's origin, exactly the panels that ODDSUM's own code
// draws for a screen of whole cells (kitty graphics, as in kitty and
// konsole: the text area, or the pane's; sixel: the same less the last text
// row), every column's vertex white, and
// black up to the edge of the area (the pane inside tmux); the report
// counts 301 times that width. xterm's and konsole's reported sizes count
// pixels that show no image, and mlterm paints a sixel's unset pixels in the
// text background: each of these once put the picture off by a row, cut off
// its right edge, or showed none at all.
// A long drawing (the largest order, seconds) is shown as it grows, in
// pieces of the frame's rows: mlterm replaces the whole cells an image
// touches, so a piece that ended inside a text row left the rest of that
// row in the background colour (white bands inside tmux, gaps in the frame
// lines without it) until the end. A smaller window keeps it short, but
// long enough to be seen growing (xterm's small cells take 100 x 30); xterm
// draws the same pieces exactly.
struct picture_case {
    const char *emulator;
    bool in_tmux;
    int cols, rows;
    bool kitty_graphics; // what ODDSUM draws with there (else sixel)
    int16_t order = 601;
};

class TerminalPicture : public testing::TestWithParam<picture_case> {};

TEST_P(TerminalPicture, ExactAtTheTextAreaOrigin) {
    const picture_case &c = GetParam();
    x_terminal t(c.emulator, c.cols, c.rows, c.in_tmux, ODDSUM_BIN);
    if (!t.installed()) GTEST_SKIP() << t.why();
    if (!t.x_started()) GTEST_SKIP() << "no X server for a real terminal: " << t.why();
    ASSERT_TRUE(t.ready()) << c.emulator << " did not come up " << t.why();
    ASSERT_EQ(answer_drawing_prompts(t, std::to_string(c.order), "25"), "");

    const int cw = t.cell_width();
    const int ch = t.cell_height();
    ASSERT_GT(cw, 0) << "window " << t.window_width() << " wide is not " << c.cols << " cells";
    ASSERT_GT(ch, 0) << "window " << t.window_height() << " high is not " << c.rows << " cells";
    const int pane_rows = c.in_tmux ? c.rows - 1 : c.rows;
    const int width = c.cols * cw;
    const int height = (c.kitty_graphics ? pane_rows : pane_rows - 1) * ch;
    const expected_picture plot = oddsum_plot(c.order, 25.0f, width, height);
    ASSERT_EQ(plot.pixels.size(), static_cast<std::size_t>(width) * height);
    ASSERT_EQ(plot.vertices.size(), 2u * width) << "a vertex per column and panel";

    long plot_white = 0;
    for (uint8_t p : plot.pixels)
        plot_white += p;
    t.type(" ");
    picture_comparison seen;
    screen_image shot;
    int growing = 0; // captures that held part of the picture's lines, not all
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    do {
        shot = t.screenshot();
        seen = compare_picture(shot, t.text_left(), t.text_top(), width, pane_rows * ch, plot);
        if (seen.exact()) break;
        // Part of the picture there, a tenth of it at least (the frame,
        // the first columns), and part still to come: the drawing shown as
        // it grows. Looked for often until seen: a short drawing grows for
        // a second or so.
        if (seen.captured && seen.missing_white > 0 &&
            seen.missing_white <= plot_white - plot_white / 10)
            ++growing;
        usleep((growing > 0 ? 300 : 100) * 1000);
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_TRUE(seen.exact()) << seen.describe();
    if (c.order != 601) {
        EXPECT_GT(growing, 0) << "no capture saw the long drawing grow";
    }
    // TERMINAL_PICTURE_SHOTS=DIR keeps each capture there, to look at.
    if (const char *dir = std::getenv("TERMINAL_PICTURE_SHOTS"))
        shot.save_png(std::string(dir) + "/" + c.emulator + (c.in_tmux ? "-tmux-" : "-") +
                      std::to_string(c.cols) + "x" + std::to_string(c.rows) + "-" +
                      std::to_string(c.order) + ".png");
    std::printf("picture %s %s %dx%d order %d (%d x %d px at %d,%d of a window %d x %d): %s, %d "
                "of %d vertices\n",
                c.emulator, c.in_tmux ? "tmux" : "direct", c.cols, c.rows, c.order, width, height,
                t.text_left(), t.text_top(), t.window_width(), t.window_height(),
                seen.exact() ? "exact" : "NOT exact", seen.vertices - seen.vertices_missing,
                seen.vertices);

    t.type(" ");
    ASSERT_TRUE(t.wait_for("Press any key to continue")) << t.screen();
    std::smatch m;
    const std::string report = t.screen();
    ASSERT_TRUE(std::regex_search(report, m, std::regex("Timings for ([0-9]+) sine"))) << report;
    EXPECT_EQ(std::stol(m[1]), (c.order + 1) / 2 * long{width})
        << "a sine per odd harmonic (301 of them at order 601) x the width of the screen";
    t.type("Q");
    EXPECT_EQ(t.exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    RealTerminals, TerminalPicture,
    testing::Values(
        picture_case{"xterm", false, 100, 40, false}, picture_case{"xterm", true, 100, 40, false},
        picture_case{"xterm", false, 132, 50, false}, picture_case{"xterm", true, 132, 50, false},
        picture_case{"kitty", false, 100, 40, true}, picture_case{"kitty", true, 100, 40, true},
        picture_case{"kitty", false, 132, 50, true}, picture_case{"kitty", true, 132, 50, true},
        picture_case{"mlterm", false, 100, 40, false}, picture_case{"mlterm", true, 100, 40, false},
        picture_case{"mlterm", false, 132, 50, false}, picture_case{"mlterm", true, 132, 50, false},
        picture_case{"mlterm", true, 200, 60, false}, picture_case{"konsole", false, 100, 40, true},
        picture_case{"konsole", true, 100, 40, true}, picture_case{"foot", false, 100, 40, false},
        picture_case{"foot", true, 100, 40, false},
        picture_case{"xterm", false, 100, 30, false, 32765},
        picture_case{"xterm", true, 100, 30, false, 32765},
        picture_case{"mlterm", false, 60, 20, false, 32765},
        picture_case{"mlterm", true, 60, 20, false, 32765}),
    [](const testing::TestParamInfo<picture_case> &info) {
        std::string name = info.param.emulator;
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        return name + (info.param.in_tmux ? "InTmux" : "") + std::to_string(info.param.cols) + "x" +
               std::to_string(info.param.rows) +
               (info.param.order != 601 ? "Order" + std::to_string(info.param.order) : "");
    });

// The window resized while the picture is up, by one cell each way. One
// cell larger: the picture stays whole at the text area's origin, black up
// to the new edges. Then one cell smaller than at the start: the picture is
// still at the origin, never scrolled up or shifted (xterm and mlterm once
// scrolled it a text row up, keeping their cursor in sight below the
// picture), cut at the new edges (a sixel keeps the new last row free),
// drawn anew from the pass's own pixels. The next pass is drawn for the
// window as it is then.
struct resize_case {
    const char *emulator;
    bool in_tmux;
    bool kitty_graphics; // what ODDSUM draws with there (else sixel)
};

class TerminalResize : public testing::TestWithParam<resize_case> {
  protected:
    // Waits (the machine may be loaded) until `expected` is at the text
    // area's origin and black beyond it up to area_w x area_h pixels, and
    // fails with the last finding otherwise; `when` names the moment.
    void expect_at_origin(x_terminal &t, const expected_picture &expected, int area_w, int area_h,
                          const std::string &when) {
        const resize_case &c = GetParam();
        picture_comparison seen;
        screen_image shot;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do {
            shot = t.screenshot();
            seen = compare_picture(shot, t.text_left(), t.text_top(), area_w, area_h, expected);
            if (seen.exact()) break;
            usleep(300 * 1000);
        } while (std::chrono::steady_clock::now() < deadline);
        EXPECT_TRUE(seen.exact()) << when << ": " << seen.describe();
        const std::string name = std::string(c.emulator) + (c.in_tmux ? "-tmux-" : "-") + when;
        if (const char *dir = std::getenv("TERMINAL_PICTURE_SHOTS"))
            shot.save_png(std::string(dir) + "/resize-" + name + ".png");
        std::printf("resize %s (%d x %d px in %d x %d): %s, %d of %d vertices\n", name.c_str(),
                    expected.width, expected.height, area_w, area_h,
                    seen.exact() ? "exact" : "NOT exact", seen.vertices - seen.vertices_missing,
                    seen.vertices);
    }
};

TEST_P(TerminalResize, LargerKeepsThePictureSmallerCutsItAtTheOrigin) {
    const resize_case &c = GetParam();
    constexpr int cols = 80, rows = 24;
    x_terminal t(c.emulator, cols, rows, c.in_tmux, ODDSUM_BIN);
    if (!t.installed()) GTEST_SKIP() << t.why();
    if (!t.x_started()) GTEST_SKIP() << "no X server for a real terminal: " << t.why();
    ASSERT_TRUE(t.ready()) << c.emulator << " did not come up " << t.why();
    ASSERT_EQ(answer_drawing_prompts(t, "601", "25"), "");

    // The cell, and the window, as they are at the start.
    const int cw = t.cell_width();
    const int ch = t.cell_height();
    ASSERT_GT(cw, 0);
    ASSERT_GT(ch, 0);
    const int window_w = t.window_width(), window_h = t.window_height();
    // The text rows of the program's screen (tmux's status line is not
    // its), and the rows a sixel image keeps free below it.
    const int pane_rows = c.in_tmux ? rows - 1 : rows;
    const int free_rows = c.kitty_graphics ? 0 : 1;
    const expected_picture plot = oddsum_plot(601, 25.0f, cols * cw, (pane_rows - free_rows) * ch);
    t.type(" ");
    expect_at_origin(t, plot, cols * cw, pane_rows * ch, "at-the-start");

    t.resize_window(window_w + cw, window_h + ch);
    expect_at_origin(t, plot, (cols + 1) * cw, (pane_rows + 1) * ch, "one-cell-larger");

    t.resize_window(window_w - cw, window_h - ch);
    const expected_picture cut = top_left(plot, (cols - 1) * cw, (pane_rows - 1 - free_rows) * ch);
    ASSERT_LT(cut.width, plot.width);
    ASSERT_LT(cut.height, plot.height);
    expect_at_origin(t, cut, (cols - 1) * cw, (pane_rows - 1) * ch, "one-cell-smaller");

    // This pass's report counts its own columns; the next pass has one
    // column of cells fewer.
    t.type(" ");
    ASSERT_TRUE(t.wait_for("Press any key to continue")) << t.screen();
    ASSERT_TRUE(t.wait_for("Timings for " + std::to_string(301L * cols * cw) + " sine"))
        << t.screen();
    t.type(" ");
    ASSERT_EQ(answer_drawing_prompts(t, "601", "25"), "");
    t.type("  ");
    EXPECT_TRUE(t.wait_for("Timings for " + std::to_string(301L * (cols - 1) * cw) + " sine"))
        << t.screen();
    t.type("Q");
    EXPECT_EQ(t.exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    RealTerminals, TerminalResize,
    testing::Values(resize_case{"xterm", false, false}, resize_case{"xterm", true, false},
                    resize_case{"kitty", false, true}, resize_case{"kitty", true, true},
                    resize_case{"mlterm", false, false}, resize_case{"mlterm", true, false},
                    resize_case{"konsole", false, true}, resize_case{"konsole", true, true}),
    [](const testing::TestParamInfo<resize_case> &info) {
        std::string name = info.param.emulator;
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        return name + (info.param.in_tmux ? "InTmux" : "");
    });

// termprobe in st (Debian's stterm), below six lines of the user's: st
// once read the sixel limit's query as "scroll up 2", and the first two
// lines were lost. The lines above stay where they were, pixel for pixel,
// and the report follows below them.
TEST(TermprobeInStterm, TheLinesAboveStayAsTheyWere) {
    constexpr int cols = 80, rows = 30, lines = 6; // room for the report below
    char folder[] = "/tmp/termprobe-st-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string go = std::string(folder) + "/go";
    x_terminal t("stterm", cols, rows, false,
                 "for i in $(seq 1 " + std::to_string(lines) +
                     "); do echo \"line $i\"; done; "
                     "while [ ! -e " +
                     go + " ]; do sleep 0.1; done; " + TERMPROBE_BIN);
    auto cleanup = [&] {
        ::unlink(go.c_str());
        ::rmdir(folder);
    };
    if (!t.installed()) {
        cleanup();
        GTEST_SKIP() << t.why();
    }
    if (!t.x_started()) {
        cleanup();
        GTEST_SKIP() << "no X server for a real terminal: " << t.why();
    }
    ASSERT_TRUE(t.wait_for("line " + std::to_string(lines))) << t.screen();
    const int cw = t.cell_width(), ch = t.cell_height();
    ASSERT_GT(cw, 0);
    ASSERT_GT(ch, 0);
    const int x0 = t.text_left(), y0 = t.text_top();
    // Pixels of text row `row` that differ from the blank last row's.
    auto ink = [&](const screen_image &s, int row) {
        long n = 0;
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cols * cw; ++x) {
                const std::size_t a =
                    (static_cast<std::size_t>(y0 + row * ch + y) * s.width + x0 + x) * 3;
                const std::size_t b =
                    (static_cast<std::size_t>(y0 + (rows - 1) * ch + y) * s.width + x0 + x) * 3;
                n += s.rgb[a] != s.rgb[b] || s.rgb[a + 1] != s.rgb[b + 1] ||
                     s.rgb[a + 2] != s.rgb[b + 2];
            }
        return n;
    };
    screen_image before;
    for (int i = 0; i < 100; ++i) {
        before = t.screenshot();
        if (before.height >= y0 + rows * ch && ink(before, lines - 1) > 0) break;
        usleep(100 * 1000);
    }
    ASSERT_GT(ink(before, lines - 1), 0) << "the lines did not show";
    std::ofstream(go).close(); // termprobe starts
    EXPECT_EQ(t.exit_status(), 0);
    screen_image after;
    long moved = -1;
    for (int i = 0; i < 50; ++i) {
        after = t.screenshot();
        if (after.width == before.width && after.height == before.height) {
            moved = 0;
            for (int y = y0; y < y0 + lines * ch; ++y)
                for (int x = x0; x < x0 + cols * cw; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const std::size_t at = (static_cast<std::size_t>(y) * after.width + x) * 3;
                        moved += after.rgb[at + c] != before.rgb[at + c];
                    }
            if (moved == 0 && ink(after, lines) > 0) break;
        }
        usleep(200 * 1000);
    }
    if (const char *dir = std::getenv("TERMINAL_PICTURE_SHOTS"))
        after.save_png(std::string(dir) + "/termprobe-stterm.png");
    EXPECT_EQ(moved, 0) << "the lines above termprobe changed";
    EXPECT_GT(ink(after, lines), 0) << "no report below them";
    cleanup();
}

// GNU screen clears in its own background colour (it has no background
// colour erase): inside it, in xterm (white), ODDSUM's braille screen is
// black in every cell, not only in those that hold dots.
TEST(GnuScreenInXterm, BrailleScreenBlackInEveryCell) {
    if (std::system("command -v screen >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU screen is not installed";
    constexpr int cols = 100, rows = 40;
    // autodetach off: when the terminal goes at the test's end (passed or
    // failed), screen ends its window instead of keeping ODDSUM detached.
    x_terminal t("xterm", cols, rows, false,
                 std::string("d=$(mktemp -d) && echo 'autodetach off' > $d/rc && SCREENDIR=$d "
                             "screen -c $d/rc -q ") +
                     ODDSUM_BIN + "; rm -rf \"$d\"");
    if (!t.installed()) GTEST_SKIP() << t.why();
    if (!t.x_started()) GTEST_SKIP() << "no X server for a real terminal: " << t.why();
    ASSERT_TRUE(t.ready()) << "xterm did not come up";
    ASSERT_EQ(answer_drawing_prompts(t, "601", "25"), "");
    const int cw = t.cell_width(), ch = t.cell_height();
    ASSERT_GT(cw, 0);
    ASSERT_GT(ch, 0);
    // Braille: 2 x 4 dots a cell, the whole text area.
    const expected_picture plot = oddsum_plot(601, 25.0f, 2 * cols, 4 * rows);
    auto has_dots = [&](int col, int row) {
        for (int y = 4 * row; y < 4 * row + 4; ++y)
            for (int x = 2 * col; x < 2 * col + 2; ++x)
                if (plot.white(x, y)) return true;
        return false;
    };
    t.type(" ");
    int blank_not_black = 0, dots_on_white = 0, blank = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
        const screen_image shot = t.screenshot();
        if (shot.width < t.text_left() + cols * cw || shot.height < t.text_top() + rows * ch) {
            usleep(300 * 1000);
            continue;
        }
        blank_not_black = dots_on_white = blank = 0;
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col) {
                int black = 0;
                for (int y = 0; y < ch; ++y)
                    for (int x = 0; x < cw; ++x)
                        black +=
                            shot.black(t.text_left() + col * cw + x, t.text_top() + row * ch + y);
                if (has_dots(col, row)) {
                    // Dots on black: most of the cell is black around them.
                    dots_on_white += black < cw * ch / 2;
                } else {
                    ++blank;
                    blank_not_black += black != cw * ch;
                }
            }
        if (blank_not_black == 0 && dots_on_white == 0) break;
        usleep(300 * 1000);
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_GT(blank, cols * rows / 2);
    EXPECT_EQ(blank_not_black, 0) << "of " << blank << " blank cells, not black";
    EXPECT_EQ(dots_on_white, 0) << "cells with dots, not on black";
    t.type(" ");
    ASSERT_TRUE(t.wait_for("Press any key to continue")) << t.screen();
    t.type("Q");
    EXPECT_EQ(t.exit_status(), 0);
}
