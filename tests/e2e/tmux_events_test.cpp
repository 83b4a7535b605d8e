// ODDSUM's picture through tmux in real terminals (kitty, and xterm as a
// VT340) after everything that makes tmux redraw the pane: Ctrl-Z and fg
// five times in a row, a resize of the terminal's window, a split, a zoom,
// a detach and reattach, a switch to another window and back, and the
// status line moved to the top; and a resize of the window in the middle of
// a long drawing, which the showing thread handles. After each the capture
// of the terminal's
// window holds, at the pane's origin, exactly the panels that ODDSUM's own
// code draws for the pane's size at the start (as much of them as a
// narrower pane holds), and nothing of them outside the pane; it never
// shows on another window. While the job is stopped, the pane's
// allow-passthrough is as it was found.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "tests/e2e/drawing_prompts.h"
#include "tests/e2e/oddsum_plot.h"
#include "tests/e2e/pixel_compare.h"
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

// Rows of the text area with a run of 40 pixels of the picture's colour
// against the terminal's background (kitty's black: white; xterm's white:
// black): those outside the pane `p`, or (`anywhere`) all of them.
int rows_painted(const screen_image &s, const pane_place &p, bool anywhere, bool dark_background) {
    const int px = p.x0 + p.left * p.cw, py = p.y0 + p.top * p.ch;
    const int pane_w = anywhere ? 0 : p.width * p.cw, pane_h = anywhere ? 0 : p.height * p.ch;
    int painted = 0;
    for (int y = p.y0; y < s.height - p.y0; ++y) {
        int run = 0;
        for (int x = p.x0; x < s.width - p.x0; ++x) {
            const bool inside = x >= px && x < px + pane_w && y >= py && y < py + pane_h;
            const bool foreign = dark_background ? s.white(x, y) : s.black(x, y);
            run = !inside && foreign ? run + 1 : 0;
            if (run >= 40) {
                ++painted;
                break;
            }
        }
    }
    return painted;
}

// The picture where the pane is: at the pane's pixel origin, exactly the
// plot (as much of it as the pane holds, every vertex there included), and
// nothing of it outside the pane. Empty when so, else what is wrong;
// `seen` is the comparison at the pane's origin.
std::string whole_in_pane(const screen_image &s, const pane_place &p, const expected_picture &plot,
                          bool dark_background, picture_comparison &seen) {
    if (s.width == 0) return "no capture";
    const expected_picture part = top_left(plot, p.width * p.cw, p.height * p.ch);
    seen = compare_picture(s, p.x0 + p.left * p.cw, p.y0 + p.top * p.ch, part.width, part.height,
                           part);
    std::string why;
    if (!seen.exact())
        why = "at the pane's origin (" + std::to_string(part.width) + " x " +
              std::to_string(part.height) + " px): " + seen.describe() + "; ";
    const int outside = rows_painted(s, p, false, dark_background);
    if (outside > 0) why += std::to_string(outside) + " rows painted outside the pane; ";
    return why;
}

struct events_case {
    const char *name;
    const char *emulator;
    bool dark_background; // the terminal's own background
    bool sixel;           // the frame keeps off the pane's last row
};

class TmuxEvents : public testing::TestWithParam<events_case> {
  protected:
    // The terminal of this case, of cols x rows, with a shell in tmux, into
    // `t` once it is up; its cell size in `cw` and `ch`, and ODDSUM started
    // at the shell. `t` stays empty where the test is skipped (no terminal,
    // no X server) or failed (the terminal did not come up).
    void start_oddsum(int cols, int rows, std::unique_ptr<x_terminal> &t, int &cw, int &ch) {
        const events_case &c = GetParam();
        auto up = std::make_unique<x_terminal>(c.emulator, cols, rows, true,
                                               "PS1='job$ ' exec bash --norc --noprofile -i");
        if (!up->installed()) GTEST_SKIP() << up->why();
        if (!up->x_started()) GTEST_SKIP() << "no X server for a real terminal: " << up->why();
        ASSERT_TRUE(up->wait_for("job$", std::chrono::seconds(60)))
            << c.emulator << " did not come up";
        cw = up->cell_width();
        ch = up->cell_height();
        ASSERT_GE(cw, 5);
        ASSERT_GE(ch, 8);
        up->type(std::string(ODDSUM_BIN) + "\r");
        t = std::move(up);
    }

    // The pane of ODDSUM as tmux has it now (its window below a status
    // line at the top when `status_top`).
    pane_place place(x_terminal &t, int cw, int ch, bool status_top = false) {
        pane_place p;
        p.x0 = t.text_left();
        p.y0 = t.text_top();
        p.cw = cw;
        p.ch = ch;
        const std::string v = t.tmux("display -p -t %0 '#{pane_left} #{pane_top} #{pane_width} "
                                     "#{pane_height}'");
        std::sscanf(v.c_str(), "%d %d %d %d", &p.left, &p.top, &p.width, &p.height);
        if (status_top) ++p.top;
        return p;
    }

    // Waits (generously: the machine may be loaded) until the picture is
    // whole in the pane, else fails with the last finding; `when` names the
    // moment. The pane's place is asked anew each time: tmux may resize it a
    // moment after the event. The last capture is kept as a PNG file to
    // look at.
    void expect_whole(x_terminal &t, int cw, int ch, const expected_picture &plot,
                      const std::string &when, bool status_top = false,
                      std::chrono::seconds patience = std::chrono::seconds(20)) {
        std::string why = "never looked";
        screen_image shot;
        picture_comparison seen;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            shot = t.screenshot();
            why = whole_in_pane(shot, place(t, cw, ch, status_top), plot,
                                GetParam().dark_background, seen);
            if (why.empty()) break;
            usleep(200 * 1000);
        }
        if (!why.empty()) {
            const std::string file = "/tmp/tmux-events-" + std::string(GetParam().name) + "-" +
                                     std::to_string(getpid()) + ".png";
            why += "(the capture: " + (shot.save_png(file) ? file : "not kept") + ")";
        }
        EXPECT_EQ(why, "") << when;
        std::printf("picture %s %s: %s, %d of %d vertices\n", GetParam().name, when.c_str(),
                    why.empty() ? "exact" : "NOT exact", seen.vertices - seen.vertices_missing,
                    seen.vertices);
    }
};

} // namespace

TEST_P(TmuxEvents, PictureWholeInItsPaneAfterEveryRedraw) {
    const events_case &c = GetParam();
    // The cell as the window is at the start (before the window grows).
    int cw = 0, ch = 0;
    std::unique_ptr<x_terminal> terminal;
    start_oddsum(cols, rows, terminal, cw, ch);
    if (terminal == nullptr) return;
    x_terminal &t = *terminal;
    const std::string found_own = t.tmux("show -pv -t %0 allow-passthrough");
    ASSERT_EQ(answer_drawing_prompts(t, "601", "25"), "");
    t.type(" ");

    // The frame is the pane as it was at the start (all rows but tmux's
    // status line).
    const pane_place start = place(t, cw, ch);
    const expected_picture pic =
        oddsum_plot(601, 25.0f, start.width * cw, (start.height - (c.sixel ? 1 : 0)) * ch);
    ASSERT_EQ(pic.vertices.size(), 2u * pic.width) << "a vertex per column and panel";
    expect_whole(t, cw, ch, pic, "at the start");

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
        expect_whole(t, cw, ch, pic, "after fg");
    }

    // A larger window: the picture stays whole at the pane's top left.
    t.resize_window(t.window_width() + 10 * cw, t.window_height() + 3 * ch);
    for (int i = 0; i < 100 && place(t, cw, ch).width == start.width; ++i)
        usleep(100 * 1000);
    ASSERT_GT(place(t, cw, ch).width, start.width) << "tmux did not see the new size";
    expect_whole(t, cw, ch, pic, "after a resize of the window");

    // A split beside it: the picture keeps inside its narrower pane; zoomed,
    // whole again; unzoomed, inside again; the neighbour gone, whole.
    t.tmux("split-window -d -h -t %0");
    ASSERT_LT(place(t, cw, ch).width * cw, pic.width);
    expect_whole(t, cw, ch, pic, "after a split");
    t.tmux("resize-pane -Z -t %0");
    expect_whole(t, cw, ch, pic, "zoomed");
    t.tmux("resize-pane -Z -t %0");
    expect_whole(t, cw, ch, pic, "unzoomed");
    t.tmux("kill-pane -t %1");
    expect_whole(t, cw, ch, pic, "the split pane gone");

    // Detached and attached again (the terminal attaches at once).
    t.tmux("detach-client");
    expect_whole(t, cw, ch, pic, "after a reattach");

    // Another window: nothing of the picture on it, for a while; back: whole.
    t.tmux("new-window");
    int seen = 0;
    for (int i = 0; i < 10; ++i) {
        usleep(300 * 1000);
        seen = std::max(seen, rows_painted(t.screenshot(), start, true, c.dark_background));
    }
    EXPECT_EQ(seen, 0) << "the picture showed on another window";
    t.tmux("select-window -t :0");
    expect_whole(t, cw, ch, pic, "back on its window");

    // The status line moved to the top: the window, and the picture, one
    // row down (the pane is a row shorter than the frame now).
    t.tmux("set -g status-position top");
    expect_whole(t, cw, ch, pic, "below a status line at the top", true);
    t.tmux("set -g status-position bottom");

    // Ended: the option as found.
    t.type(" ");
    ASSERT_TRUE(t.wait_for("Press any key to continue")) << t.screen();
    t.type("Q");
    ASSERT_TRUE(t.wait_for("job$")) << t.screen();
    EXPECT_EQ(t.tmux("show -pv -t %0 allow-passthrough"), found_own);
}

// The resize comes while the showing thread shows a long drawing (order
// 32765 takes seconds): the thread clears the pane and shows the whole
// frame again, and tmux's own redraw of the resized pane must not come
// after that showing and wipe it (a sixel picture is then sent again only
// where the drawing changes). Once the drawing has ended and the program
// waits for a key, the picture is whole.
TEST_P(TmuxEvents, PictureWholeAfterAResizeInTheMiddleOfALongDrawing) {
    const events_case &c = GetParam();
    // A wide window, so that the drawing lasts (its time grows with the
    // columns): 160 columns take a few seconds here.
    int cw = 0, ch = 0;
    std::unique_ptr<x_terminal> terminal;
    start_oddsum(160, 40, terminal, cw, ch);
    if (terminal == nullptr) return;
    x_terminal &t = *terminal;
    ASSERT_EQ(answer_drawing_prompts(t, "32765", "25"), "");
    const pane_place start = place(t, cw, ch);
    const expected_picture pic =
        oddsum_plot(32765, 25.0f, start.width * cw, (start.height - (c.sixel ? 1 : 0)) * ch);
    t.type(" ");
    // The window grows as soon as the first showing (half a second into the
    // drawing) is on the screen, far from the end.
    picture_comparison before;
    std::string unfinished;
    for (int i = 0; i < 100; ++i) {
        const screen_image shot = t.screenshot();
        if (rows_painted(shot, start, true, c.dark_background) > 0) {
            unfinished = whole_in_pane(shot, start, pic, c.dark_background, before);
            break;
        }
        usleep(50 * 1000);
    }
    if (unfinished.empty()) GTEST_SKIP() << "the drawing ended before the resize could come";

    t.resize_window(t.window_width() + 10 * cw, t.window_height() + 3 * ch);
    for (int i = 0; i < 100 && place(t, cw, ch).width == start.width; ++i)
        usleep(100 * 1000);
    ASSERT_GT(place(t, cw, ch).width, start.width) << "tmux did not see the new size";
    expect_whole(t, cw, ch, pic, "after a resize during the drawing", false,
                 std::chrono::seconds(90));

    t.type(" ");
    ASSERT_TRUE(t.wait_for("Press any key to continue", std::chrono::seconds(90))) << t.screen();
    t.type("Q");
    ASSERT_TRUE(t.wait_for("job$")) << t.screen();
}

INSTANTIATE_TEST_SUITE_P(RealTerminals, TmuxEvents,
                         testing::Values(events_case{"Kitty", "kitty", true, false},
                                         events_case{"XtermVt340", "xterm", false, true}),
                         [](const testing::TestParamInfo<events_case> &info) {
                             return std::string(info.param.name);
                         });
