// What the graphics screen writes to a (fake) terminal: the enter and leave
// sequences, the leave sequence left for the signal path, the frame shown at
// the key wait (the cursor back at the top left after each showing), the
// progressive showing of a long drawing, and the frame cut at the edges of
// a window made smaller.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "fake_terminal.h"
#include "graphics/encode/kitty.h"
#include "graphics/graph.h"
#include "open_detected.h"
#include "services/console.h"
#include "services/terminal.h"
#include "sixel_paint.h"

namespace g = graphics;

namespace {

const std::string kitty_query = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
const std::string enter = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[40;97m\x1b[2J\x1b[H";
const std::string leave = "\x1b[0m\x1b[2J\x1b[?7h\x1b[?25h\x1b[?1049l";
const std::string blank = "\x1b[H\x1b[2J";
// Where every showing leaves the cursor: at the top left, so that a window
// made smaller does not scroll the screen to keep the cursor in sight.
const std::string home = "\x1b[H";
// A kitty image's id is the process id of the program that shows it.
std::string kitty_delete(long pid) {
    return "\x1b_Ga=d,d=I,i=" + std::to_string(pid) + ",q=2\x1b\\";
}

// What a text driver's first showing writes before the cells of the
// drawing: every cell of the cols x rows screen blank, row by row.
std::string blank_cells(int cols, int rows) {
    std::string out;
    for (int row = 1; row <= rows; ++row)
        out += "\x1b[" + std::to_string(row) + ";1H" + std::string(cols, ' ');
    return out;
}

void mark(const char *text) {
    services::write_bytes(text, std::char_traits<char>::length(text));
    services::flush_output();
}

std::string open_draw_close() {
    int16_t driver = g::DETECT, mode = 0;
    g::initgraph(driver, mode, "");
    mark("<drawn>");
    g::moveto(0, 100);
    g::lineto(3, 100);
    g::present_before_wait(); // what the console calls before it blocks
    mark("<shown>");
    g::present_before_wait(); // nothing changed: nothing sent
    mark("<again>");
    g::closegraph();
    mark("<closed>");
    services::terminal_restore(); // the signal path: nothing left to undo
    return std::to_string(driver);
}

} // namespace

TEST(GraphicsScreen, AsciiEnterShowLeave) {
    fake_terminal_setup setup;
    setup.rows = 120; // row 100 is on the screen
    setup.reply = "\x1b[?62;22c";
    const fake_terminal_run run = run_on_fake_terminal(setup, open_draw_close);
    EXPECT_EQ(run.report, "4");
    EXPECT_EQ(run.written, "\x1b[?2;1;0S\x1b[?2026$p\x1b[>0q\x1b[14t\x1b[c" + kitty_query +
                               "\x1b[c" + enter + "<drawn>" + blank_cells(80, 120) +
                               "\x1b[101;1H####" + home + "<shown><again>" + leave + blank +
                               "<closed>");
}

// Where the terminal answers DECRQM 2026 as supported, each showing goes
// inside synchronized output, and leaving ends it first (a showing cut off
// by a signal must not hold the screen). AsciiEnterShowLeave shows that
// nothing of it is sent where the terminal does not answer so.
TEST(GraphicsScreen, SynchronizedOutputWhereAnswered) {
    fake_terminal_setup setup;
    setup.rows = 120;
    setup.reply = "\x1b[?2026;2$y\x1b[?62;22c";
    const fake_terminal_run run = run_on_fake_terminal(setup, open_draw_close);
    EXPECT_EQ(run.report, "4");
    const std::string shown = "<drawn>\x1b[?2026h" + blank_cells(80, 120) + "\x1b[101;1H####" +
                              home + "\x1b[?2026l<shown><again>" + std::string("\x1b[?2026l") +
                              leave + blank + "<closed>";
    EXPECT_EQ(run.written.substr(run.written.size() - std::min(shown.size(), run.written.size())),
              shown);

    setup.reply = "\x1b[?2026;0$y\x1b[?62;22c"; // not recognized
    const fake_terminal_run without = run_on_fake_terminal(setup, open_draw_close);
    EXPECT_EQ(without.written.find("\x1b[?2026h"), std::string::npos);
    EXPECT_EQ(without.written.find("\x1b[?2026l"), std::string::npos);
}

TEST(GraphicsScreen, KittyDeletesItsImageOnLeaving) {
    fake_terminal_setup setup;
    setup.xpixel = 800;
    setup.ypixel = 480;
    setup.reply = "\x1b_Gi=31;OK\x1b\\\x1b[?62c";
    const fake_terminal_run run = run_on_fake_terminal(setup, open_draw_close);
    EXPECT_EQ(run.report, "1");
    // The PNG's first 24 bytes (signature, IHDR with 800 x 480) are the first
    // 32 base64 characters.
    const std::string png_start("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x03\x20\0\0\x01\xe0", 24);
    // Placed over the window's 80 x 24 cells, which 800 x 480 pixels fill
    // exactly: a terminal with other cells scales it to those cells.
    const std::string keys =
        "<drawn>\x1b[H\x1b_Ga=T,f=100,i=" + std::to_string(run.pid) + ",q=2,C=1,c=80,r=24,m=";
    const std::size_t shown = run.written.find(keys);
    ASSERT_NE(shown, std::string::npos);
    EXPECT_EQ(
        run.written.substr(shown + keys.size() + 2, 32),
        graphics::base64_encode(reinterpret_cast<const unsigned char *>(png_start.data()), 24));
    const std::string tail = "<shown><again>" + kitty_delete(run.pid) + leave + blank + "<closed>";
    EXPECT_EQ(run.written.substr(run.written.size() - tail.size()), tail);
}

TEST(GraphicsScreen, SixelShowsChangedTextRowAtItsPlace) {
    fake_terminal_setup setup;
    setup.xpixel = 800;
    setup.ypixel = 480; // cells of 10 x 20 pixels
    setup.reply = "\x1b[?62;4c";
    const fake_terminal_run run = run_on_fake_terminal(setup, open_draw_close);
    EXPECT_EQ(run.report, "2");
    // Row 100 is the top of text row 6, which is sent whole: its 20 pixel
    // rows are three bands of six and one of two, all painted black, the
    // four white pixels in the first.
    const std::string head = "<drawn>\x1b[6;1H\x1bP0;0;0q\"1;1;800;20#0;2;0;0;0#1;2;100;100;100"
                             "#0!800~$#1!4@-#0!800~-#0!800~-#0!800B\x1b\\" +
                             home + "<shown><again>";
    EXPECT_NE(run.written.find(head), std::string::npos);
    EXPECT_EQ(run.written.substr(run.written.size() - 8), "<closed>");
}

TEST(GraphicsScreen, LeaveSequenceIsInForceWhileOpen) {
    fake_terminal_setup setup;
    setup.xpixel = 800;
    setup.ypixel = 480;
    setup.reply = "\x1b_Gi=31;OK\x1b\\\x1b[?62c";
    const fake_terminal_run run = run_on_fake_terminal(setup, [] {
        open_detected_screen();
        mark("<open>");
        services::terminal_restore(); // what a signal handler does
        return std::string();
    });
    const std::size_t open = run.written.find("<open>");
    ASSERT_NE(open, std::string::npos);
    EXPECT_EQ(run.written.substr(open), "<open>" + kitty_delete(run.pid) + leave);
}

TEST(GraphicsScreen, LongDrawingShowsAsItGrowsShortOneDoesNot) {
    fake_terminal_setup setup;
    setup.reply = "\x1b[?62c";
    const fake_terminal_run run = run_on_fake_terminal(setup, [] {
        open_detected_screen();
        // A short drawing: 0.2 s of linetos.
        g::moveto(0, 0);
        g::lineto(1, 0);
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200)) {
            g::lineto(1, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        mark("<short>");
        g::present_before_wait();
        mark("<wait>");
        // After the key wait, a long drawing: 1 s of linetos, the second
        // line drawn at 0.6 s.
        g::moveto(0, 5);
        g::lineto(1, 5);
        const auto again = std::chrono::steady_clock::now();
        bool second = false;
        while (std::chrono::steady_clock::now() - again < std::chrono::milliseconds(1000)) {
            if (!second &&
                std::chrono::steady_clock::now() - again > std::chrono::milliseconds(600)) {
                g::moveto(0, 9);
                g::lineto(1, 9);
                second = true;
            }
            g::lineto(g::getmaxx() > 0 ? 1 : 0, second ? 9 : 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        mark("<long>");
        g::closegraph();
        return std::string();
    });
    const std::string &w = run.written;
    const std::size_t short_end = w.find("<short>");
    const std::size_t wait_end = w.find("<wait>");
    const std::size_t long_end = w.find("<long>");
    ASSERT_NE(short_end, std::string::npos);
    ASSERT_NE(wait_end, std::string::npos);
    ASSERT_NE(long_end, std::string::npos);
    // Nothing while the short drawing ran; it shows at the key wait, on the
    // screen's cells all written black.
    EXPECT_EQ(w.substr(short_end - enter.size(), enter.size()), enter);
    EXPECT_EQ(w.substr(short_end, wait_end - short_end),
              "<short>" + blank_cells(80, 24) + "\x1b[1;1H##" + home);
    // The long drawing showed both its lines before it ended, each once.
    const std::string during = w.substr(wait_end, long_end - wait_end);
    EXPECT_EQ(during, "<wait>\x1b[6;1H##" + home + "\x1b[10;1H##" + home);
}

// GNU screen clears in its own background colour, not the current one: a
// text driver writes every cell of its screen in the current colours (white
// on black) at its first showing and after each clear, so that the whole
// graphics screen is black there too, not only the cells that hold dots.
TEST(GraphicsScreen, TextCellsWriteEveryCellAfterEachClear) {
    struct text_case {
        const char *name;
        const char *lc_all;
        const char *report; // driver number
        int cols, rows;     // of the text screen
    };
    const text_case cases[] = {{"braille", "C.UTF-8", "3", 30, 8}, {"ascii", "C", "4", 30, 8}};
    for (const text_case &c : cases) {
        fake_terminal_setup setup;
        setup.cols = c.cols;
        setup.rows = c.rows;
        setup.lc_all = c.lc_all;
        setup.reply = "\x1b[?62;22c";
        const fake_terminal_run run = run_on_fake_terminal(setup, [] {
            open_detected_screen();
            mark("<drawn>");
            g::moveto(0, 1);
            g::lineto(5, 1);
            g::present_before_wait();
            mark("<shown>");
            g::reshow_whole_screen(); // e.g. after a resize
            mark("<again>");
            g::closegraph();
            return std::to_string(g::graphresult());
        });
        ASSERT_EQ(run.written.find("\x1b[?1049h"), run.written.find(enter)) << c.name;
        // Each showing: after the clear (enter, or the clear of the reshow),
        // which sets white on black, every cell of the screen written.
        for (const auto &[from, to] : {std::pair<std::string, std::string>{"<drawn>", "<shown>"},
                                       {"\x1b[40;97m\x1b[2J\x1b[H", "<again>"}}) {
            const std::size_t begin = run.written.find(from, run.written.find("<drawn>") - 1);
            const std::size_t end = run.written.find(to);
            ASSERT_NE(begin, std::string::npos) << c.name;
            ASSERT_NE(end, std::string::npos) << c.name;
            const std::string shown =
                run.written.substr(begin + from.size(), end - begin - from.size());
            std::vector<bool> written(static_cast<std::size_t>(c.cols) * c.rows, false);
            int row = 0, col = 0;
            for (std::size_t i = 0; i < shown.size();) {
                int r = 0, k = 0;
                if (shown.compare(i, home.size(), home) == 0) {
                    row = col = 0;
                    i += home.size();
                    continue;
                }
                if (std::sscanf(shown.c_str() + i, "\x1b[%d;%dH", &r, &k) == 2) {
                    row = r - 1;
                    col = k - 1;
                    i = shown.find('H', i) + 1;
                    continue;
                }
                ASSERT_NE(shown[i], '\x1b') << c.name << ": " << shown.substr(i, 20);
                if (row >= 0 && row < c.rows && col >= 0 && col < c.cols)
                    written[static_cast<std::size_t>(row) * c.cols + col] = true;
                ++col;
                i += static_cast<unsigned char>(shown[i]) == 0xE2 ? 3 : 1;
            }
            EXPECT_EQ(std::count(written.begin(), written.end(), false), 0)
                << c.name << ", from " << testing::PrintToString(from) << ": cells left unwritten";
        }
    }
}

namespace {

// What the sixel images in `bytes` paint on a window of w x h pixels, each
// placed at the text row its cursor move names (rows of `cell_h` pixels):
// -1 where none painted, else the colour register (1 white, 0 black).
std::vector<int> window_painted(const std::string &bytes, int w, int h, int cell_h) {
    std::vector<int> window(static_cast<std::size_t>(w) * h, -1);
    std::size_t at = 0;
    int row = 1, col = 1;
    while ((at = bytes.find('\x1b', at)) != std::string::npos) {
        if (std::sscanf(bytes.c_str() + at, "\x1b[%d;%dH", &row, &col) == 2) {
            at = bytes.find('H', at);
            continue;
        }
        if (bytes.compare(at, 2, "\x1bP") != 0) {
            ++at;
            continue;
        }
        const std::size_t end = bytes.find("\x1b\\", at);
        if (end == std::string::npos) break;
        int iw = 0, ih = 0;
        const std::vector<int> image =
            graphics_test::sixel_paint(bytes.substr(at, end - at), iw, ih);
        const int top = (row - 1) * cell_h;
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x) {
                const int v = image[static_cast<std::size_t>(y) * iw + x];
                if (v >= 0 && x < w && top + y < h)
                    window[static_cast<std::size_t>(top + y) * w + x] = v;
                else if (v >= 0)
                    window.push_back(v); // painted outside the window: counted as stray
            }
        at = end + 2;
    }
    return window;
}

void set_window(int cols, int rows, int xpixel, int ypixel) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_xpixel = static_cast<unsigned short>(xpixel);
    ws.ws_ypixel = static_cast<unsigned short>(ypixel);
    ::ioctl(STDOUT_FILENO, TIOCSWINSZ, &ws);
}

} // namespace

// The window made one cell smaller while the picture is up (80 x 24 cells
// of 10 x 20 pixels: a sixel frame of 800 x 460, its outline drawn): the
// screen is cleared and the frame shown again from the top left, cut at the
// new edges, 790 x 440 (the new last text row kept free), nothing painted
// beyond them; one cell larger again, the whole frame.
TEST(GraphicsScreen, WindowMadeSmallerShowsTheFrameCutAtItsNewEdges) {
    fake_terminal_setup setup;
    setup.xpixel = 800;
    setup.ypixel = 480;
    setup.reply = "\x1b[?62;4c";
    const fake_terminal_run run = run_on_fake_terminal(setup, [] {
        open_detected_screen();
        const std::string size =
            std::to_string(g::getmaxx() + 1) + "x" + std::to_string(g::getmaxy() + 1);
        g::rectangle(0, 0, g::getmaxx(), g::getmaxy());
        g::present_before_wait();
        mark("<shown>");
        set_window(79, 23, 790, 460);
        g::reshow_whole_screen(); // what the console does after the resize
        mark("<smaller>");
        set_window(80, 24, 800, 480);
        g::reshow_whole_screen();
        mark("<larger>");
        g::closegraph();
        return size;
    });
    ASSERT_EQ(run.report, "800x460");
    struct step {
        const char *from, *to;
        int cut_w, cut_h; // the part of the frame shown
    };
    for (const step &s :
         {step{"<shown>", "<smaller>", 790, 440}, step{"<smaller>", "<larger>", 800, 460}}) {
        SCOPED_TRACE(s.to);
        const std::size_t begin = run.written.find(s.from);
        const std::size_t end = run.written.find(s.to);
        ASSERT_NE(begin, std::string::npos);
        ASSERT_NE(end, std::string::npos);
        const std::string shown = run.written.substr(begin, end - begin);
        const std::size_t clear = shown.find("\x1b[2J");
        ASSERT_NE(clear, std::string::npos) << "the screen is cleared first";
        const std::vector<int> window = window_painted(shown.substr(clear), 800, 480, 20);
        long wrong = 0, beyond = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 800; ++x) {
                const int v = window[static_cast<std::size_t>(y) * 800 + x];
                if (x >= s.cut_w || y >= s.cut_h) {
                    beyond += v >= 0;
                    continue;
                }
                // The outline of the whole 800 x 460 frame.
                const int want = x == 0 || y == 0 || x == 799 || y == 459 ? 1 : 0;
                wrong += v != want;
            }
        EXPECT_EQ(wrong, 0) << "pixels of the frame not as drawn";
        EXPECT_EQ(beyond + static_cast<long>(window.size()) - 800 * 480, 0)
            << "pixels painted beyond the new edges";
        EXPECT_EQ(shown.substr(shown.size() - home.size()), home) << "the cursor waits at home";
    }
}
