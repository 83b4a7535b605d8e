// The wave panels on the off-screen 640 x 480 adapter: geometry, frames, the
// curve's rows, which sums fall inside each timed stretch, the key wait, and
// the report when the graphics screen cannot be opened.
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "fpupack/fpupack.h"
#include "graphics/given_adapter.h"
#include "graphics/graph.h"
#include "oddsum/panel_rows.h"
#include "oddsum/panels.h"
#include "oddsum/plotter_state.h"
#include "oddsum/real48.h"
#include "oddsum/texts.h"
#include "oddsum/timer.h"
#include "oddsum/wave_sums.h"
#include "services/console.h"
#include "services/fpservices.h"
#include "services/number_format.h"
#include "wrapped_calls.h"

namespace {

TEST(PanelRow, MapsTheYRangeOntoThePanel) {
    y_min = -1.0f;
    y_scale = 119.5f;
    const struct {
        float s;
        int16_t base;
        int16_t row;
    } cases[] = {
        {0.0f, 239, 119}, // t = 119.5 rounds to 120, ties to even
        {0.0f, 478, 358},       {1.0f, 239, 0},    {1.0f, 478, 239},
        {-1.0f, 239, 239},      {-1.0f, 478, 478}, {-2.0f, 239, 359}, // t = -119.5 -> -120
        {-2.0f, 32700, -32716},                                       // 32820 wraps to 16 bits
    };
    for (const auto &c : cases)
        EXPECT_EQ(panel_row(c.s, c.base), c.row) << c.s << " base " << c.base;

    // Ties to even on other halves; a row far off the panel keeps its low 16 bits.
    y_scale = 1.0f;
    EXPECT_EQ(panel_row(-0.5f, 100), 100); // t = 0.5 -> 0
    EXPECT_EQ(panel_row(0.5f, 100), 98);   // t = 1.5 -> 2
    EXPECT_EQ(panel_row(1.5f, 100), 98);   // t = 2.5 -> 2
    EXPECT_EQ(panel_row(39999.0f, 0), static_cast<int16_t>(-40000 + 65536));
}

// Standard input replaced by a pipe holding the given bytes, for the keys.
class stdin_from {
  public:
    explicit stdin_from(std::string_view bytes) {
        int p[2];
        EXPECT_EQ(pipe(p), 0);
        EXPECT_EQ(write(p[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(p[1]);
        saved_ = dup(0);
        dup2(p[0], 0);
        close(p[0]);
    }
    ~stdin_from() {
        dup2(saved_, 0);
        close(saved_);
    }
    stdin_from(const stdin_from &) = delete;
    stdin_from &operator=(const stdin_from &) = delete;

  private:
    int saved_;
};

// The fake clock: each reading notes how many sums had been evaluated, so the
// test sees what lies inside each timed stretch.
struct clock_event {
    long lib_sums;
    long fast_sums;
};
const clock_reading panel_readings[] = {{0, 0, 0, 0}, {0, 0, 1, 23}, {0, 0, 2, 0}, {0, 0, 2, 50}};
std::vector<clock_event> clock_events;

clock_reading panel_clock() {
    clock_events.push_back({wrapped_calls::lib_sums, wrapped_calls::fast_sums});
    const size_t k = clock_events.size() - 1;
    return panel_readings[k < 4 ? k : 3];
}

// The frame as it was when closegraph was called.
constexpr int width = 640;
constexpr int height = 480;
std::vector<bool> frame;

void snapshot_frame() {
    frame.assign(width * height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame[y * width + x] = graphics::getpixel(x, y);
}

bool pixel(int x, int y) {
    return frame.at(y * width + x);
}

class PanelsTest : public testing::Test {
  protected:
    void SetUp() override {
        services::TEST8087 = 3;
        fpupack::is_387 = true;
        graphics::use_adapter(graphics::offscreen_adapter(width, height));
        clock_events.clear();
        set_clock_source(panel_clock);
        wrapped_calls::lib_sums = 0;
        wrapped_calls::fast_sums = 0;
        wrapped_calls::before_closegraph = snapshot_frame;
        frame.clear();
    }
    void TearDown() override {
        set_clock_source(nullptr);
        wrapped_calls::before_closegraph = nullptr;
        graphics::use_adapter(std::nullopt);
    }
};

TEST_F(PanelsTest, DrawsTwoTimedPanelsOnA640By480Screen) {
    order = 601;
    x_max = 25.0f;
    {
        stdin_from keys("k");
        draw_panels();
    }

    EXPECT_EQ(graph_error, 0);
    EXPECT_EQ(max_x, 639);
    EXPECT_EQ(half_y, 239);
    EXPECT_EQ(y_offset, 239);
    EXPECT_EQ(y_scale, 119.5f);
    volatile long double span = 25.0L;
    EXPECT_EQ(x_step, static_cast<float>(span / 639));
    EXPECT_EQ(column, 639);
    EXPECT_EQ(plot_x, 25.0f); // the last column lands exactly on x_max

    // One evaluation at x_min before each timer start, then one per column
    // inside the timed stretch; nothing of the other panel inside it.
    ASSERT_EQ(clock_events.size(), 4u);
    EXPECT_EQ(clock_events[0].lib_sums, 1);
    EXPECT_EQ(clock_events[0].fast_sums, 0);
    EXPECT_EQ(clock_events[1].lib_sums, 1 + 640);
    EXPECT_EQ(clock_events[1].fast_sums, 0);
    EXPECT_EQ(clock_events[2].lib_sums, 641);
    EXPECT_EQ(clock_events[2].fast_sums, 1);
    EXPECT_EQ(clock_events[3].lib_sums, 641);
    EXPECT_EQ(clock_events[3].fast_sums, 1 + 640);
    EXPECT_EQ(services::format_fixed(real48_to_extended(lib_time)), "    1.23");
    EXPECT_EQ(real48_to_extended(fast_time), 0.5L);

    // Frames: (0,0)-(639,239) and (0,239)-(639,478); row 479 stays empty.
    ASSERT_EQ(frame.size(), static_cast<size_t>(width * height));
    for (int x = 0; x < width; ++x) {
        EXPECT_TRUE(pixel(x, 0) && pixel(x, 239) && pixel(x, 478)) << x;
        EXPECT_FALSE(pixel(x, 479)) << x;
    }
    for (int y = 0; y <= 478; ++y)
        EXPECT_TRUE(pixel(0, y) && pixel(639, y)) << y;

    // Every column's point of each curve is drawn.
    for (int c = 0; c < width; ++c) {
        const float x = static_cast<float>(static_cast<long double>(c) * x_step);
        EXPECT_TRUE(pixel(c, panel_row(wave_sum_lib(601, x), 239))) << c;
        EXPECT_TRUE(pixel(c, panel_row(wave_sum_387(601, x), 478))) << c;
    }
}

TEST_F(PanelsTest, EndKeyIsTakenWholeAndNotExamined) {
    order = 1;
    x_max = 3.0f;
    // "Q" does not end the program here; Up is 0 and 72, both consumed.
    const struct {
        const char *name;
        std::string keys;
    } cases[] = {{"Q", "Q!"}, {"Up", "\x1b[A!"}};
    for (const auto &c : cases) {
        clock_events.clear();
        stdin_from keys(c.keys);
        draw_panels();
        EXPECT_EQ(services::read_key(), '!') << c.name;
        services::check_io();
    }
}

std::string file_text(const char *path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PanelsDeathTest, WithoutAdapterReportsAndEndsWithStatusOne) {
    graphics::use_adapter(std::nullopt);
    char path[] = "/tmp/oddsum_panels_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    order = 1;
    x_max = 1.0f;
    // Standard output is a file, not a terminal: no display adapter.
    EXPECT_EXIT(
        {
            dup2(fd, 1);
            stdin_from keys("k");
            draw_panels();
        },
        testing::ExitedWithCode(1), "");
    close(fd);
    EXPECT_EQ(file_text(path),
              std::string(oddsum_text::graphics_error_before) + "Graphics hardware not detected" +
                  oddsum_text::graphics_error_after + "\n" + oddsum_text::program_aborted + "\n");
    unlink(path);
}

} // namespace
