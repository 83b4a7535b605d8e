// Lines in the frame: exact pixel sets, the same in both directions, clipped
// at every edge.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "graphics/frame.h"

using graphics::frame;

namespace {

using pixel_set = std::set<std::pair<int, int>>;

pixel_set pixels_of(const frame &f) {
    pixel_set s;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (graphics::frame_pixel(f, x, y)) s.insert({x, y});
    return s;
}

pixel_set line_pixels(int x0, int y0, int x1, int y1) {
    frame f;
    graphics::frame_init(f, 10, 8);
    graphics::frame_line(f, x0, y0, x1, y1);
    return pixels_of(f);
}

pixel_set row_run(int y, int x_from, int x_to) {
    pixel_set s;
    for (int x = x_from; x <= x_to; ++x)
        s.insert({x, y});
    return s;
}

struct line_case {
    const char *name;
    int x0, y0, x1, y1;
    pixel_set expected;
};

} // namespace

TEST(Lines, ExactPixelsBothDirectionsAndClipping) {
    // A 10 x 8 frame.
    const std::vector<line_case> cases = {
        {"horizontal", 1, 2, 5, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {"vertical", 3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
        {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"shallow", 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"steep", 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {"falling", 0, 5, 5, 3, {{0, 5}, {1, 5}, {2, 4}, {3, 4}, {4, 3}, {5, 3}}},
        {"single point", 4, 4, 4, 4, {{4, 4}}},
        {"clipped left", -3, 1, 2, 1, {{0, 1}, {1, 1}, {2, 1}}},
        {"clipped right", 7, 3, 12, 3, {{7, 3}, {8, 3}, {9, 3}}},
        {"clipped top", 2, -5, 2, 1, {{2, 0}, {2, 1}}},
        {"clipped bottom", 5, 6, 5, 20, {{5, 6}, {5, 7}}},
        {"clipped corner", -2, -2, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {"off left", -5, -5, -1, 3, {}},
        {"off right", 10, 0, 30, 5, {}},
        {"off below", -5, 8, 15, 8, {}},
        {"off above crossing", -20, -1, 30, -1, {}},
        {"int16 diagonal",
         -32768,
         -32768,
         32767,
         32767,
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}},
        {"int16 row", -32768, 0, 32767, 0, row_run(0, 0, 9)},
        {"int16 anti-diagonal misses", -32768, 32767, 32767, -32768, {}},
    };
    for (const line_case &c : cases) {
        EXPECT_EQ(line_pixels(c.x0, c.y0, c.x1, c.y1), c.expected) << c.name;
        EXPECT_EQ(line_pixels(c.x1, c.y1, c.x0, c.y0), c.expected) << c.name << " reversed";
    }
}

TEST(Lines, ChangedRowsAreFlaggedUntilShown) {
    frame f;
    graphics::frame_init(f, 10, 8);
    EXPECT_FALSE(f.changed);
    graphics::frame_line(f, 0, 2, 9, 4);
    EXPECT_TRUE(f.changed);
    EXPECT_EQ(f.row_changed, (std::vector<uint8_t>{0, 0, 1, 1, 1, 0, 0, 0}));
    graphics::frame_mark_shown(f);
    EXPECT_FALSE(f.changed);
    // Drawing over pixels that are already white changes nothing.
    graphics::frame_line(f, 0, 2, 9, 4);
    EXPECT_FALSE(f.changed);
    EXPECT_EQ(f.row_changed, std::vector<uint8_t>(8, 0));
}

TEST(Lines, TakingChangesMovesFlaggedRowsAndLeavesLaterPixelsFlagged) {
    frame drawn, taken;
    graphics::frame_init(drawn, 10, 8);
    graphics::frame_init(taken, 10, 8);
    EXPECT_FALSE(graphics::frame_any_changed(drawn));
    EXPECT_FALSE(graphics::frame_take_changes(drawn, taken));
    graphics::frame_line(drawn, 0, 2, 9, 4);
    EXPECT_TRUE(graphics::frame_any_changed(drawn));
    ASSERT_TRUE(graphics::frame_take_changes(drawn, taken));
    EXPECT_EQ(taken.pixels, drawn.pixels);
    EXPECT_EQ(taken.row_changed, (std::vector<uint8_t>{0, 0, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(drawn.row_changed, std::vector<uint8_t>(8, 0));
    // A pixel set after the take flags its row again; the copy keeps its
    // flags until it is marked shown.
    graphics::frame_line(drawn, 5, 6, 5, 6);
    EXPECT_EQ(drawn.row_changed, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1, 0}));
    ASSERT_TRUE(graphics::frame_take_changes(drawn, taken));
    EXPECT_EQ(taken.pixels, drawn.pixels);
    EXPECT_EQ(taken.row_changed, (std::vector<uint8_t>{0, 0, 1, 1, 1, 0, 1, 0}));
}

// The showing thread takes changes while the drawing goes on: whatever the
// interleaving, one last take after the drawing leaves the copy equal to the
// frame (a row taken before its last pixel was set must have been flagged
// again). Under ThreadSanitizer (make test-tsan) this is also the proof that
// the two threads share the pixels without a data race.
TEST(Lines, TakingChangesBesideTheDrawingMissesNoPixel) {
    frame drawn, taken;
    graphics::frame_init(drawn, 200, 120);
    graphics::frame_init(taken, 200, 120);
    std::atomic<bool> done{false};
    std::atomic<int> takes{0};
    std::thread taker([&] {
        while (!done.load()) {
            graphics::frame_take_changes(drawn, taken);
            takes.fetch_add(1);
        }
    });
    uint32_t seed = 99;
    for (int k = 0; k < 20000 || takes.load() < 10; ++k) {
        seed = seed * 1103515245u + 12345u;
        const int x0 = static_cast<int>(seed >> 8) % 200, y0 = static_cast<int>(seed >> 16) % 120;
        graphics::frame_line(drawn, x0, y0, (x0 * 7) % 200, (y0 * 3) % 120);
    }
    done.store(true);
    taker.join();
    graphics::frame_take_changes(drawn, taken);
    EXPECT_EQ(taken.pixels, drawn.pixels);
    EXPECT_FALSE(graphics::frame_any_changed(drawn));
}
