// The graphics operations on the in-process adapter: opening, the current
// position, rectangle, and the codes of a screen that cannot be opened.
#include <gtest/gtest.h>

#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "graphics/given_adapter.h"
#include "graphics/graph.h"

namespace g = graphics;

namespace {

using pixel_set = std::set<std::pair<int, int>>;

// Both loops include their upper bound, since getmaxx and getmaxy give the last valid coordinate:
// 11 and 9 on a 12 x 10 screen. The set makes comparisons independent of drawing order.
pixel_set screen_pixels() {
    pixel_set s;
    for (int y = 0; y <= g::getmaxy(); ++y)
        for (int x = 0; x <= g::getmaxx(); ++x)
            if (g::getpixel(x, y)) s.insert({x, y});
    return s;
}

// Gives each test a freshly opened 12 x 10 screen, so x runs from 0 to 11 and y from 0 to 9. A
// failed ASSERT in SetUp skips the test body, but TearDown still runs.
class Operations : public ::testing::Test {
  protected:
    void SetUp() override {
        g::use_adapter(g::offscreen_adapter(12, 10));
        // Mode starts at -1 so that the check for 0 below shows that initgraph stored it.
        int16_t driver = g::DETECT, mode = -1;
        g::initgraph(driver, mode, "");
        ASSERT_EQ(g::graphresult(), g::grOk);
        ASSERT_EQ(driver, g::driver_offscreen);
        ASSERT_EQ(mode, 0);
    }
    void TearDown() override {
        g::closegraph();
        g::use_adapter(std::nullopt);
    }
};

} // namespace

TEST_F(Operations, OpensBlankWithSizeAndResultResets) {
    EXPECT_EQ(g::getmaxx(), 11);
    EXPECT_EQ(g::getmaxy(), 9);
    EXPECT_TRUE(screen_pixels().empty());
    EXPECT_EQ(g::graphresult(), g::grOk);
    // The current position starts at (0, 0).
    g::lineto(2, 0);
    EXPECT_EQ(screen_pixels(), (pixel_set{{0, 0}, {1, 0}, {2, 0}}));
}

TEST_F(Operations, MovetoDrawsNothingAndLinetoJoins) {
    g::moveto(5, 5);
    g::moveto(1, 1);
    EXPECT_TRUE(screen_pixels().empty());
    g::lineto(4, 1);
    g::lineto(4, 3);
    g::lineto(4, 3); // zero length at the current position
    EXPECT_EQ(screen_pixels(), (pixel_set{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}));
}

TEST_F(Operations, RectangleOutlineKeepsCurrentPosition) {
    // The position is parked away from the rectangle, so the later lineto to (11, 8) adds just two
    // pixels. Had rectangle moved it, other pixels would appear.
    g::moveto(11, 9);
    g::rectangle(6, 4, 2, 1); // corners given in any order
    const pixel_set outline = {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {2, 2}, {6, 2},
                               {2, 3}, {6, 3}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}};
    EXPECT_EQ(screen_pixels(), outline);
    // The next lineto starts where moveto left the position.
    g::lineto(11, 8);
    pixel_set expected = outline;
    expected.insert({11, 9});
    expected.insert({11, 8});
    EXPECT_EQ(screen_pixels(), expected);
}

TEST_F(Operations, RectangleClippedAtScreenEdges) {
    // Only the bottom edge, y = 2, crosses the screen; the other three lie at x = -3, x = 20 and y
    // = -3. Pulling the corners in to the border instead would wrongly draw row 0 and columns 0
    // and 11 too.
    g::rectangle(-3, -3, 20, 2);
    pixel_set expected;
    for (int x = 0; x <= 11; ++x)
        expected.insert({x, 2});
    EXPECT_EQ(screen_pixels(), expected);
}

TEST_F(Operations, ReopenGivesBlankFrameAtOrigin) {
    g::moveto(3, 3);
    g::lineto(8, 8);
    g::closegraph();
    EXPECT_FALSE(g::getpixel(3, 3));
    int16_t driver = g::DETECT, mode = 0;
    g::use_adapter(g::offscreen_adapter(4, 3));
    g::initgraph(driver, mode, "");
    ASSERT_EQ(g::graphresult(), g::grOk);
    EXPECT_EQ(g::getmaxx(), 3);
    EXPECT_EQ(g::getmaxy(), 2);
    EXPECT_TRUE(screen_pixels().empty());
    // A vertical line down column 0 shows that the position is back at (0, 0) and not still at (8,
    // 8).
    g::lineto(0, 2);
    EXPECT_EQ(screen_pixels(), (pixel_set{{0, 0}, {0, 1}, {0, 2}}));
}

TEST(OperationsClosed, DrawingWithoutInitgraphGivesNotInstalled) {
    g::lineto(1, 1);
    EXPECT_EQ(g::graphresult(), g::grNoInitGraph);
    // Reading the result clears it, so the code seen after rectangle must come from rectangle
    // itself.
    EXPECT_EQ(g::graphresult(), g::grOk);
    g::rectangle(0, 0, 1, 1);
    EXPECT_EQ(g::graphresult(), g::grNoInitGraph);
    EXPECT_FALSE(g::getpixel(1, 1));
}

TEST(OperationsClosed, ScreenNarrowerThanTwoColumnsIsInvalidMode) {
    // One case each for too narrow, no height, and a width above 32767, the largest int16_t.
    for (auto [w, h] : {std::pair{1, 100}, std::pair{100, 0}, std::pair{40000, 10}}) {
        g::use_adapter(g::offscreen_adapter(w, h));
        int16_t driver = g::DETECT, mode = 0;
        g::initgraph(driver, mode, "");
        EXPECT_EQ(g::graphresult(), -10) << w << " x " << h;
        EXPECT_EQ(driver, -10);
        g::lineto(0, 0);
        EXPECT_EQ(g::graphresult(), g::grNoInitGraph) << "the screen did not open";
    }
    g::use_adapter(std::nullopt);
}

TEST(OperationsClosed, OutOfMemoryForTheFrameIsCodeMinus5) {
    // In a child with a small address space the largest 16-bit screen
    // (about 1 GB of pixels) cannot be had; a small one still can.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rlimit limit{256L << 20, 256L << 20};
        setrlimit(RLIMIT_AS, &limit);
        g::use_adapter(g::offscreen_adapter(32767, 32767));
        int16_t driver = g::DETECT, mode = 0;
        g::initgraph(driver, mode, "");
        const int16_t code = g::graphresult();
        // The child reports through its exit status, as a failed expectation recorded here would
        // not reach the parent: 1 means a wrong code, 2 that the small screen failed. _exit also
        // skips the exit handlers inherited from the parent.
        if (code != g::grNoLoadMem || driver != g::grNoLoadMem) _exit(1);
        g::use_adapter(g::offscreen_adapter(100, 100));
        // The failed call left its error code in driver, so detection must be requested again.
        driver = g::DETECT;
        g::initgraph(driver, mode, "");
        _exit(g::graphresult() == g::grOk && g::getmaxx() == 99 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal, as after an uncaught exception, fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
