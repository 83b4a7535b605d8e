// The sixel driver's pieces of one showing, for cells of odd heights and
// changed rows anywhere in a text row: every piece is placed at a text row
// and ends on the last pixel row of one (or on the frame's last row), the
// pieces follow one another without gap or overlap from the text row that
// holds the first changed pixel row to the one that holds the last, and
// decoded as a terminal paints them they show exactly the frame's pixels
// there, black and white, none left unset. A terminal that paints whole
// cells (mlterm) then has nothing of a cell to fill with its background.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "graphics/drivers.h"
#include "graphics/frame.h"
#include "graphics/graph_codes.h"
#include "graphics/open_screen.h"
#include "graphics/screen_output.h"
#include "tests/graphics/sixel_paint.h"

using graphics::frame;

namespace {

constexpr int frame_width = 90;

// A way out that gives an image string at most this many bytes, so that a
// showing of many rows is cut into several pieces (as through tmux).
constexpr std::size_t tight_room = 2000;
std::size_t tight_image_room(void *) {
    return tight_room;
}
const graphics::screen_output &tight_output() {
    static const graphics::screen_output out = [] {
        graphics::screen_output o = graphics::terminal_output();
        o.image_room = tight_image_room;
        return o;
    }();
    return out;
}

// Two diagonals and dotted rows: every band of every text row has white
// and black pixels, and the image of many rows is a few kilobytes.
void draw_busy(frame &f) {
    graphics::frame_line(f, 0, 0, f.width - 1, f.height - 1);
    graphics::frame_line(f, 0, f.height - 1, f.width - 1, 0);
    for (int y = 0; y < f.height; y += 4)
        for (int x = y % 5; x < f.width; x += 5)
            graphics::frame_set(f, x, y);
}

struct rows_case {
    int cell_height;
    int height;      // the frame's, pixels
    int first, last; // the changed pixel rows
    bool tight;      // through a way out with little room per image
};

} // namespace

TEST(SixelPieces, WholeTextRowsFromTheFirstChangedRowsToTheLast) {
    const rows_case cases[] = {
        // One changed row in the middle of a text row, near its top, at its
        // last pixel row.
        {13, 39 * 13, 14, 14, false},
        {13, 39 * 13, 25, 25, false},
        {17, 30 * 17, 100, 100, false},
        {19, 20 * 19, 57, 57, false},
        {25, 16 * 25, 26, 26, false},
        // A run that starts on a text row's top and ends short of its
        // bottom; one that crosses many text rows; the frame's first row.
        {13, 39 * 13, 26, 40, false},
        {17, 30 * 17, 3, 200, false},
        {19, 20 * 19, 0, 0, false},
        {25, 16 * 25, 60, 330, false},
        // Up to the frame's last row.
        {13, 39 * 13, 500, 506, false},
        {25, 16 * 25, 0, 16 * 25 - 1, false},
        // A frame that is not whole text rows (cut at the terminal's sixel
        // limit): the last piece ends at its bottom.
        {19, 1000, 990, 995, false},
        {17, 400, 377, 399, false},
        // Cut into pieces to fit a small room.
        {13, 39 * 13, 14, 480, true},
        {17, 30 * 17, 5, 30 * 17 - 1, true},
        {19, 20 * 19, 40, 41, true},
        {25, 16 * 25, 24, 300, true},
        {19, 1000, 100, 999, true},
    };
    for (const rows_case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "cell height " << c.cell_height << ", frame height " << c.height
                     << ", rows " << c.first << "-" << c.last << (c.tight ? ", tight" : ""));
        frame f;
        graphics::frame_init(f, frame_width, c.height);
        draw_busy(f);
        // Shown already but for the changed rows.
        graphics::frame_mark_shown(f);
        for (int y = c.first; y <= c.last; ++y)
            f.row_changed[y] = 1;
        f.changed = true;

        graphics::open_screen screen;
        screen.row = graphics::find_driver(graphics::driver_sixel);
        ASSERT_NE(screen.row, nullptr);
        screen.width = frame_width;
        screen.height = c.height;
        screen.cell_height = c.cell_height;
        screen.output = c.tight ? &tight_output() : &graphics::terminal_output();
        graphics::shown_state shown;
        const graphics::driver_bytes bytes = screen.row->changes(screen, f, shown);
        EXPECT_TRUE(bytes.text.empty());
        ASSERT_FALSE(bytes.images.empty());
        if (c.tight && c.last - c.first > 4 * c.cell_height) {
            EXPECT_GT(bytes.images.size(), 1u) << "the room cuts the image";
        }

        // From the top of the first changed pixel row's text row to the
        // bottom of the last one's, or the frame's last row.
        int text_row = 0;
        while ((text_row + 1) * c.cell_height <= c.first)
            ++text_row;
        const int want_top = text_row * c.cell_height;
        int want_end = want_top;
        while (want_end <= c.last)
            want_end += c.cell_height;
        if (want_end > c.height) want_end = c.height;

        int next = want_top; // where the next piece must start
        for (const graphics::image_piece &piece : bytes.images) {
            ASSERT_EQ(piece.place, graphics::image_place::text_row);
            const int y0 = piece.row * c.cell_height;
            EXPECT_EQ(y0, next) << "pieces follow one another";
            int width = 0, height = 0;
            const std::vector<int> paint = graphics_test::sixel_paint(piece.strings, width, height);
            ASSERT_EQ(width, frame_width);
            ASSERT_GT(height, 0);
            const int end = y0 + height;
            EXPECT_TRUE(end % c.cell_height == 0 || end == c.height)
                << "a piece of pixel rows " << y0 << "-" << end - 1 << " ends inside a text row";
            if (c.tight && height > c.cell_height) {
                EXPECT_LE(piece.strings.size(), tight_room) << "more than one text row";
            }
            int unset = 0, wrong = 0;
            for (int y = 0; y < height && y0 + y < c.height; ++y)
                for (int x = 0; x < width; ++x) {
                    const int p = paint[static_cast<std::size_t>(y) * width + x];
                    unset += p < 0;
                    wrong += p >= 0 && p != (graphics::frame_pixel(f, x, y0 + y) ? 1 : 0);
                }
            EXPECT_EQ(unset, 0) << "pixels left to the terminal at rows " << y0 << "-" << end - 1;
            EXPECT_EQ(wrong, 0) << "rows " << y0 << "-" << end - 1;
            next = end;
        }
        EXPECT_EQ(next, want_end) << "the last piece ends the last changed row's text row";
    }
}
