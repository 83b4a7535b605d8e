// ODDSUM's next pass after the terminal's window grew by one cell each way,
// in real terminals with tmux inside: the pass draws for the pane's new
// size and the picture is exact, pixel for pixel, at the text area's origin
// (the panels that ODDSUM's own code draws off-screen for the new size),
// and the report counts 301 times the new width. xterm tells as its sixel
// limit the size of its window when asked: once that limit, told at the
// smaller window, was kept for the rest of the run and cut the new screen,
// and the picture stopped at 505 of 606 pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <unistd.h>

#include "tests/e2e/drawing_prompts.h"
#include "tests/e2e/oddsum_plot.h"
#include "tests/e2e/pixel_compare.h"
#include "tests/e2e/x_terminal.h"

namespace {

struct grown_case {
    const char *name;
    const char *emulator;
    bool kitty_graphics; // what ODDSUM draws with there (else sixel)
};

// One pass of ODDSUM at order 601 and maximum x 25, up to its picture.
void start_pass(x_terminal &t) {
    ASSERT_EQ(answer_drawing_prompts(t, "601", "25"), "");
    t.type(" ");
}

// The pane's size in cells, as tmux has it now.
void pane_size(x_terminal &t, int &cols, int &rows) {
    cols = rows = 0;
    std::sscanf(t.tmux("display -p -t %0 '#{pane_width} #{pane_height}'").c_str(), "%d %d", &cols,
                &rows);
}

// The sine count of the report that follows the picture.
long reported_sines(x_terminal &t) {
    t.type(" ");
    EXPECT_TRUE(t.wait_for("Press any key to continue")) << t.screen();
    std::smatch m;
    const std::string report = t.screen();
    if (!std::regex_search(report, m, std::regex("Timings for ([0-9]+) sine"))) return -1;
    return std::stol(m[1]);
}

} // namespace

class GrownWindow : public testing::TestWithParam<grown_case> {};

TEST_P(GrownWindow, NextPassExactAtTheNewSize) {
    const grown_case &c = GetParam();
    constexpr int cols = 100, rows = 40;
    x_terminal t(c.emulator, cols, rows, true, ODDSUM_BIN);
    if (!t.installed()) GTEST_SKIP() << t.why();
    if (!t.x_started()) GTEST_SKIP() << "no X server for a real terminal: " << t.why();
    ASSERT_TRUE(t.ready()) << c.emulator << " did not come up " << t.why();
    // The cell as the window is now: it stays so when the window grows.
    const int cw = t.cell_width();
    const int ch = t.cell_height();
    ASSERT_GT(cw, 0);
    ASSERT_GT(ch, 0);

    // A first pass at the window's size, so that the terminal around tmux
    // has told what it can do.
    start_pass(t);
    int pane_cols = 0, pane_rows = 0;
    pane_size(t, pane_cols, pane_rows);
    EXPECT_EQ(reported_sines(t), 301L * pane_cols * cw) << "the first pass";

    t.resize_window(t.window_width() + cw, t.window_height() + ch);
    int grown_cols = 0, grown_rows = 0;
    for (int i = 0; i < 100; ++i) {
        pane_size(t, grown_cols, grown_rows);
        if (grown_cols > pane_cols && grown_rows > pane_rows) break;
        usleep(100 * 1000);
    }
    ASSERT_EQ(grown_cols, pane_cols + 1) << "tmux did not see the new size";
    ASSERT_EQ(grown_rows, pane_rows + 1) << "tmux did not see the new size";

    t.type(" ");
    start_pass(t);
    const int width = grown_cols * cw;
    const int height = (c.kitty_graphics ? grown_rows : grown_rows - 1) * ch;
    const expected_picture plot = oddsum_plot(601, 25.0f, width, height);
    ASSERT_EQ(plot.vertices.size(), 2u * width) << "a vertex per column and panel";
    picture_comparison seen;
    screen_image shot;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
        shot = t.screenshot();
        seen = compare_picture(shot, t.text_left(), t.text_top(), width, grown_rows * ch, plot);
        if (seen.exact()) break;
        usleep(300 * 1000);
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_TRUE(seen.exact()) << seen.describe();
    // TERMINAL_PICTURE_SHOTS=DIR keeps the capture there, to look at.
    if (const char *dir = std::getenv("TERMINAL_PICTURE_SHOTS"))
        shot.save_png(std::string(dir) + "/" + c.emulator + "-tmux-grown.png");
    std::printf("picture %s after a grow to %d x %d cells (%d x %d px): %s, %d of %d vertices\n",
                c.emulator, grown_cols, grown_rows, width, height,
                seen.exact() ? "exact" : "NOT exact", seen.vertices - seen.vertices_missing,
                seen.vertices);
    EXPECT_EQ(reported_sines(t), 301L * width) << "301 x the new width";
    t.type("Q");
    EXPECT_EQ(t.exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(RealTerminals, GrownWindow,
                         testing::Values(grown_case{"XtermVt340InTmux", "xterm", false},
                                         grown_case{"MltermInTmux", "mlterm", false},
                                         grown_case{"KittyInTmux", "kitty", true}),
                         [](const testing::TestParamInfo<grown_case> &info) {
                             return std::string(info.param.name);
                         });
