// ODDSUM's picture through tmux in real terminals (kitty, and xterm as a
// VT340) after everything that makes tmux redraw the pane: Ctrl-Z and fg
// five times in a row, a resize of the terminal's window, a split, a zoom,
// a detach and reattach, a switch to another window and back, and the
// status line moved to the top. After
// each the picture is whole in its own pane, and it never shows on another
// window. While the job is stopped, the pane's allow-passthrough is as it
// was found.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "tests/e2e/x_terminal.h"

namespace {

constexpr int cols = 80;
constexpr int rows = 24;

// Where the pane's cells are in the terminal's window.
struct pane_place {
    int x0 = 0, y0 = 0; // the text area's top left in the window (its border)
    int cw = 0, ch = 0; // a cell
    int left = 0, top = 0, width = 0, height = 0; // the pane, in cells
};

// The picture's geometry in a pane of width x height cells, as ODDSUM
// draws it: two panels, one frame each, the lower sharing the upper's
// bottom line; the frame is the pane's pixels (sixel: less its last row).
struct picture {
    int w = 0, h = 0; // the frame
    int half = 0;     // the panels' shared line
};

// How much of a straight line of the frame shows white: the share of its
// pixels, from (x, y) along dx, dy for n pixels.
double white_share(const screen_image &s, int x, int y, int dx, int dy, int n) {
    int white = 0;
    for (int i = 0; i < n; ++i) {
        const int px = x + i * dx, py = y + i * dy;
        if (px >= 0 && py >= 0 && px < s.width && py < s.height && s.white(px, py)) ++white;
    }
    return n > 0 ? double(white) / n : 0;
}

// The picture is where the pane is: its frame lines at the pane's pixel
// position (as much of them as fits the pane), black inside them; and
// outside the pane no pixel row holds a long run of the picture's colours
// against the terminal's background (kitty's black: white; xterm's white:
// black). Empty when so, else what is wrong.
//
// A small check until the exact comparison of a capture with the plot is
// shared by the real-terminal tests; it takes the same arguments.
std::string whole_in_pane(const screen_image &s, const pane_place &p, const picture &pic,
                          bool dark_background) {
    if (s.width == 0) return "no capture";
    const int px = p.x0 + p.left * p.cw, py = p.y0 + p.top * p.ch;
    const int pane_w = p.width * p.cw, pane_h = p.height * p.ch;
    const int w = std::min(pic.w, pane_w), h = std::min(pic.h, pane_h);
    std::string why;
    auto line = [&](const char *name, int x, int y, int dx, int dy, int n) {
        const double share = white_share(s, x, y, dx, dy, n);
        if (share < 0.9)
            why += std::string(name) + " line " + std::to_string(int(share * 100)) + "% white; ";
    };
    line("top", px, py, 1, 0, w);
    line("left", px, py, 0, 1, h);
    if (pic.half < h) line("middle", px, py + pic.half, 1, 0, w);
    if (pic.w <= pane_w) line("right", px + pic.w - 1, py, 0, 1, h);
    if (2 * pic.half < h) line("bottom", px, py + 2 * pic.half, 1, 0, w);
    // Inside the upper panel, mostly black (the curve is thin).
    int black = 0, all = 0;
    for (int y = py + 2; y < py + std::min(pic.half, h) - 1; y += 3)
        for (int x = px + 2; x < px + w - 2; x += 3, ++all)
            if (s.black(x, y)) ++black;
    if (all == 0 || black < all * 7 / 10)
        why += "upper panel " + std::to_string(all ? black * 100 / all : 0) + "% black; ";
    // Nothing of it outside the pane: no run of 40 pixels of the picture's
    // colour against the background, in the text area.
    const int area_w = s.width - 2 * p.x0, area_h = s.height - 2 * p.y0;
    int stray_rows = 0;
    for (int y = p.y0; y < p.y0 + area_h; ++y) {
        int run = 0;
        for (int x = p.x0; x < p.x0 + area_w; ++x) {
            const bool inside = x >= px && x < px + pane_w && y >= py && y < py + pane_h;
            const bool foreign = dark_background ? s.white(x, y) : s.black(x, y);
            run = !inside && foreign ? run + 1 : 0;
            if (run >= 40) {
                ++stray_rows;
                break;
            }
        }
    }
    if (stray_rows > 0) why += std::to_string(stray_rows) + " rows painted outside the pane; ";
    return why;
}

// No picture anywhere: no pixel row of the text area with a long run of
// the picture's colour (a window of tmux with a shell in it).
int picture_rows(const screen_image &s, const pane_place &p, bool dark_background) {
    int rows_found = 0;
    for (int y = p.y0; y < s.height - p.y0; ++y) {
        int run = 0;
        for (int x = p.x0; x < s.width - p.x0; ++x) {
            run = (dark_background ? s.white(x, y) : s.black(x, y)) ? run + 1 : 0;
            if (run >= 40) {
                ++rows_found;
                break;
            }
        }
    }
    return rows_found;
}

struct events_case {
    const char *name;
    const char *emulator;
    int border;           // the window's border around the text area, pixels
    bool dark_background; // the terminal's own background
    bool sixel;           // the frame keeps off the pane's last row
};

class TmuxEvents : public testing::TestWithParam<events_case> {
  protected:
    // The pane of ODDSUM as tmux has it now (its window below a status
    // line at the top when `status_top`).
    pane_place place(x_terminal &t, int cw, int ch, bool status_top = false) {
        pane_place p;
        p.x0 = p.y0 = GetParam().border;
        p.cw = cw;
        p.ch = ch;
        const std::string v = t.tmux("display -p -t %0 '#{pane_left} #{pane_top} #{pane_width} "
                                     "#{pane_height}'");
        std::sscanf(v.c_str(), "%d %d %d %d", &p.left, &p.top, &p.width, &p.height);
        if (status_top) ++p.top;
        return p;
    }

    // Waits (generously: the machine may be loaded) until the picture is
    // whole in the pane; the last finding when it never is.
    // The pane's place is asked anew each time: tmux may resize it a moment
    // after the event. The last capture is kept as a PPM file to look at.
    std::string wait_whole(x_terminal &t, int cw, int ch, const picture &pic,
                           bool status_top = false) {
        std::string why = "never looked";
        screen_image shot;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            shot = t.screenshot();
            why =
                whole_in_pane(shot, place(t, cw, ch, status_top), pic, GetParam().dark_background);
            if (why.empty()) return why;
            usleep(200 * 1000);
        }
        const std::string file = "/tmp/tmux-events-" + std::string(GetParam().name) + "-" +
                                 std::to_string(getpid()) + ".ppm";
        if (FILE *f = std::fopen(file.c_str(), "wb")) {
            std::fprintf(f, "P6 %d %d 255\n", shot.width, shot.height);
            std::fwrite(shot.rgb.data(), 1, shot.rgb.size(), f);
            std::fclose(f);
        }
        return why + "(the capture: " + file + ")";
    }
};

} // namespace

TEST_P(TmuxEvents, PictureWholeInItsPaneAfterEveryRedraw) {
    const events_case &c = GetParam();
    x_terminal t(c.emulator, cols, rows, true, "PS1='job$ ' exec bash --norc --noprofile -i");
    if (!t.x_started()) GTEST_SKIP() << "no X server for a real terminal: " << t.why();
    ASSERT_TRUE(t.wait_for("job$", std::chrono::seconds(60))) << c.emulator << " did not come up";
    const int cw = (t.window_width() - 2 * c.border) / cols;
    const int ch = (t.window_height() - 2 * c.border) / rows;
    ASSERT_GE(cw, 5);
    ASSERT_GE(ch, 8);
    const std::string found_own = t.tmux("show -pv -t %0 allow-passthrough");
    t.type(std::string(ODDSUM_BIN) + "\r");
    ASSERT_TRUE(t.wait_for("suggest about 601) :")) << t.screen();
    t.type("601\r25\r");
    ASSERT_TRUE(t.wait_for("Press any key to draw graphs")) << t.screen();
    t.type(" ");

    // The frame is the pane as it was at the start (all rows but tmux's
    // status line).
    const pane_place start = place(t, cw, ch);
    picture pic;
    pic.w = start.width * cw;
    pic.h = (start.height - (c.sixel ? 1 : 0)) * ch;
    pic.half = (pic.h - 1) / 2;
    EXPECT_EQ(wait_whole(t, cw, ch, pic), "") << "at the start";

    // Ctrl-Z and fg, five times: the option as found while stopped, the
    // picture whole after each.
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("stop " + std::to_string(i));
        t.type("\x1a");
        ASSERT_TRUE(t.wait_for("Stopped")) << t.screen();
        EXPECT_EQ(t.tmux("show -pv -t %0 allow-passthrough"), found_own) << "while stopped";
        t.tmux("send-keys -t %0 -R");
        t.tmux("clear-history -t %0");
        t.type("fg\r");
        EXPECT_EQ(wait_whole(t, cw, ch, pic), "") << "after fg";
    }

    // A larger window: the picture stays whole at the pane's top left.
    t.resize_window(t.window_width() + 10 * cw, t.window_height() + 3 * ch);
    for (int i = 0; i < 100 && place(t, cw, ch).width == start.width; ++i)
        usleep(100 * 1000);
    ASSERT_GT(place(t, cw, ch).width, start.width) << "tmux did not see the new size";
    EXPECT_EQ(wait_whole(t, cw, ch, pic), "") << "after a resize of the window";

    // A split beside it: the picture keeps inside its narrower pane; zoomed,
    // whole again; unzoomed, inside again; the neighbour gone, whole.
    t.tmux("split-window -d -h -t %0");
    ASSERT_LT(place(t, cw, ch).width * cw, pic.w);
    EXPECT_EQ(wait_whole(t, cw, ch, pic), "") << "after a split";
    t.tmux("resize-pane -Z -t %0");
    EXPECT_EQ(wait_whole(t, cw, ch, pic), "") << "zoomed";
    t.tmux("resize-pane -Z -t %0");
    EXPECT_EQ(wait_whole(t, cw, ch, pic), "") << "unzoomed";
    t.tmux("kill-pane -t %1");
    EXPECT_EQ(wait_whole(t, cw, ch, pic), "") << "the split pane gone";

    // Detached and attached again (the terminal attaches at once).
    t.tmux("detach-client");
    EXPECT_EQ(wait_whole(t, cw, ch, pic), "") << "after a reattach";

    // Another window: nothing of the picture on it, for a while; back: whole.
    t.tmux("new-window");
    int seen = 0;
    for (int i = 0; i < 10; ++i) {
        usleep(300 * 1000);
        seen = std::max(seen, picture_rows(t.screenshot(), start, c.dark_background));
    }
    EXPECT_EQ(seen, 0) << "the picture showed on another window";
    t.tmux("select-window -t :0");
    EXPECT_EQ(wait_whole(t, cw, ch, pic), "") << "back on its window";

    // The status line moved to the top: the window, and the picture, one
    // row down (the pane is a row shorter than the frame now).
    t.tmux("set -g status-position top");
    EXPECT_EQ(wait_whole(t, cw, ch, pic, true), "") << "below a status line at the top";
    t.tmux("set -g status-position bottom");

    // Ended: the option as found.
    t.type(" ");
    ASSERT_TRUE(t.wait_for("Press any key to continue")) << t.screen();
    t.type("Q");
    ASSERT_TRUE(t.wait_for("job$")) << t.screen();
    EXPECT_EQ(t.tmux("show -pv -t %0 allow-passthrough"), found_own);
}

INSTANTIATE_TEST_SUITE_P(RealTerminals, TmuxEvents,
                         testing::Values(events_case{"Kitty", "kitty", 0, true, false},
                                         events_case{"XtermVt340", "xterm", 2, false, true}),
                         [](const testing::TestParamInfo<events_case> &info) {
                             return std::string(info.param.name);
                         });
