// The choice of adapter from what the terminal answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/detect/detect.h"
#include "graphics/graph.h"

namespace g = graphics;

namespace {

// What a terminal of its own answered (`asked` false: nothing was asked).
g::terminal_knowledge answered(const g::terminal_replies &replies, bool asked = true) {
    g::terminal_knowledge known;
    known.terminal = replies;
    known.asked = asked;
    return known;
}

} // namespace

TEST(ChooseAdapter, Table) {
    g::terminal_replies none;
    g::terminal_replies sixel;
    sixel.da1 = sixel.sixel = true;
    g::terminal_replies kitty = sixel;
    kitty.kitty = true;
    g::terminal_replies plain;
    plain.da1 = true;
    g::terminal_replies sixel_sized = sixel;
    sixel_sized.text_width_px = 800;
    sixel_sized.text_height_px = 480;
    g::terminal_replies kitty_no_da1;
    kitty_no_da1.kitty = true;
    g::terminal_replies sixel_limited = sixel;
    sixel_limited.sixel_max_width = 1000;
    sixel_limited.sixel_max_height = 1000;
    g::terminal_replies kitty_limited = sixel_limited;
    kitty_limited.kitty = true;

    const g::terminal_facts px{80, 24, 800, 480, true};
    const g::terminal_facts no_px{80, 24, 0, 0, true};
    const g::terminal_facts small_px{80, 24, 100, 40, false}; // below 2 x cols, 4 x rows
    const g::terminal_facts no_px_ascii{80, 24, 0, 0, false};
    const g::terminal_facts big_px{220, 70, 1760, 1120, true};
    const g::terminal_facts xterm_no_px{100, 40, 0, 0, true};
    const g::terminal_facts xterm_px{100, 40, 604, 524, true};
    const g::terminal_facts konsole_px{100, 40, 802, 680, true};
    const g::terminal_facts one_row{80, 1, 800, 20, true}; // a pane split down to one row
    g::terminal_replies xterm_sized = sixel;
    xterm_sized.text_width_px = 604;
    xterm_sized.text_height_px = 524;
    struct choose_case {
        const char *name;
        g::terminal_facts facts;
        g::terminal_replies replies;
        bool asked;
        int16_t driver;
        int width, height;
    };
    const std::vector<choose_case> cases = {
        {"sixel", px, sixel, true, g::driver_sixel, 800, 460},
        {"kitty wins", px, kitty, true, g::driver_kitty, 800, 480},
        {"no graphics utf8", px, plain, true, g::driver_braille, 160, 96},
        {"no graphics plain", small_px, plain, true, g::driver_ascii, 80, 24},
        {"not asked", px, sixel, false, g::driver_braille, 160, 96},
        {"size from CSI 14 t", no_px, sixel_sized, true, g::driver_sixel, 800, 460},
        {"no pixel size", no_px, sixel, true, g::driver_braille, 160, 96},
        {"implausible size", small_px, sixel, true, g::driver_ascii, 80, 24},
        {"timeout", px, none, true, g::driver_braille, 160, 96},
        {"kitty without DA1", no_px_ascii, kitty_no_da1, true, g::driver_ascii, 80, 24},
        {"sixel within its limit", px, sixel_limited, true, g::driver_sixel, 800, 460},
        {"sixel beyond its limit", big_px, sixel_limited, true, g::driver_sixel, 1000, 1000},
        {"the limit is sixel's only", big_px, kitty_limited, true, g::driver_kitty, 1760, 1120},
        // Whole cells, wherever the size comes from: xterm's 604 x 524 for
        // 100 x 40 cells of 6 x 13 (its inner border counted), konsole's
        // 802 x 680 for cells of 8 x 17.
        {"xterm's border, CSI 14 t", xterm_no_px, xterm_sized, true, g::driver_sixel, 600, 507},
        {"xterm's border, TIOCGWINSZ", xterm_px, sixel, true, g::driver_sixel, 600, 507},
        {"konsole's two more, kitty", konsole_px, kitty, true, g::driver_kitty, 800, 680},
        {"konsole's two more, sixel", konsole_px, sixel, true, g::driver_sixel, 800, 663},
        // A sixel image keeps off the last text row: on one row it has no
        // height, and initgraph reports the screen as an invalid mode.
        {"sixel on one row", one_row, sixel, true, g::driver_sixel, 800, 0},
        {"kitty on one row", one_row, kitty, true, g::driver_kitty, 800, 20},
    };
    for (const choose_case &c : cases) {
        const g::adapter a = g::choose_adapter(c.facts, answered(c.replies, c.asked));
        EXPECT_EQ(a.driver, c.driver) << c.name;
        EXPECT_EQ(a.width, c.width) << c.name;
        EXPECT_EQ(a.height, c.height) << c.name;
    }
}

// The cell of a pixel driver's screen is the text area's cell, whatever cuts
// the screen: a tmux pane's room in cells is measured with it. xterm tells
// as its sixel limit the size of its window when asked; a window grown by a
// cell since (101 x 40 cells of 6 x 13, the pane a row less) still has
// cells 6 pixels wide, not the 5 of 600 pixels over 101 columns.
TEST(ChooseAdapter, CellOfTheTextAreaAlsoWhereTheScreenIsCut) {
    g::terminal_replies sixel;
    sixel.da1 = sixel.sixel = true;
    g::terminal_replies kitty = sixel;
    kitty.kitty = true;
    g::terminal_replies xterm_told_before = sixel; // at 100 x 40 cells
    xterm_told_before.sixel_max_width = 600;
    xterm_told_before.sixel_max_height = 520;
    g::terminal_replies sixel_limited = sixel;
    sixel_limited.sixel_max_width = 1000;
    sixel_limited.sixel_max_height = 1000;
    g::terminal_replies plain;
    plain.da1 = true;
    struct cell_case {
        const char *name;
        g::terminal_facts facts;
        g::terminal_replies replies;
        int16_t driver;
        int width, cell_width, cell_height;
    };
    const cell_case cases[] = {
        {"xterm grown by a cell, its old limit",
         {101, 39, 606, 507, true},
         xterm_told_before,
         g::driver_sixel,
         600,
         6,
         13},
        {"xterm within its limit",
         {100, 39, 600, 507, true},
         xterm_told_before,
         g::driver_sixel,
         600,
         6,
         13},
        {"a large window beyond the limit",
         {220, 70, 1760, 1120, true},
         sixel_limited,
         g::driver_sixel,
         1000,
         8,
         16},
        {"xterm's border", {100, 40, 604, 524, true}, sixel, g::driver_sixel, 600, 6, 13},
        {"konsole's two more", {100, 40, 802, 680, true}, kitty, g::driver_kitty, 800, 8, 17},
        {"odd cells", {97, 31, 97 * 13, 31 * 25, true}, kitty, g::driver_kitty, 97 * 13, 13, 25},
        {"text cells have none", {80, 24, 800, 480, true}, plain, g::driver_braille, 160, 0, 0},
    };
    for (const cell_case &c : cases) {
        const g::adapter a = g::choose_adapter(c.facts, answered(c.replies));
        EXPECT_EQ(a.driver, c.driver) << c.name;
        EXPECT_EQ(a.width, c.width) << c.name;
        EXPECT_EQ(a.cell_width, c.cell_width) << c.name;
        EXPECT_EQ(a.cell_height, c.cell_height) << c.name;
    }
}

// A terminal that reports absurd sizes gets a screen no larger than its
// driver can show: kitty at most 8192 x 8192 pixels, sixel its own limit or
// the same, text drivers at most 1024 x 1024 cells (braille 2048 x 4096
// dots, a whole number of cells).
TEST(ChooseAdapter, AbsurdSizesAreBounded) {
    g::terminal_replies sixel;
    sixel.da1 = sixel.sixel = true;
    g::terminal_replies kitty = sixel;
    kitty.kitty = true;
    g::terminal_replies sixel_limited = sixel;
    sixel_limited.sixel_max_width = 4096;
    sixel_limited.sixel_max_height = 4096;
    g::terminal_replies plain;
    plain.da1 = true;
    const g::terminal_facts huge_px{200, 60, 65535, 65535, true};
    const g::terminal_facts huge_cells_utf8{65535, 65535, 0, 0, true};
    const g::terminal_facts huge_cells{65535, 65535, 0, 0, false};
    struct bound_case {
        const char *name;
        g::terminal_facts facts;
        g::terminal_replies replies;
        int16_t driver;
        int width, height;
    };
    const std::vector<bound_case> cases = {
        {"kitty", huge_px, kitty, g::driver_kitty, 8192, 8192},
        {"sixel without a limit", huge_px, sixel, g::driver_sixel, 8192, 8192},
        {"sixel with its limit", huge_px, sixel_limited, g::driver_sixel, 4096, 4096},
        {"braille", huge_cells_utf8, plain, g::driver_braille, 2048, 4096},
        {"ascii", huge_cells, plain, g::driver_ascii, 1024, 1024},
    };
    for (const bound_case &c : cases) {
        const g::adapter a = g::choose_adapter(c.facts, answered(c.replies));
        EXPECT_EQ(a.driver, c.driver) << c.name;
        EXPECT_EQ(a.width, c.width) << c.name;
        EXPECT_EQ(a.height, c.height) << c.name;
        EXPECT_EQ(a.height % 4 == 0 || a.driver != g::driver_braille, true) << c.name;
    }
}
