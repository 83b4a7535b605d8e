#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graphics/given_adapter.h"
#include "graphics/graph.h"

// The messages a user can meet: one for each code that opening the screen
// or drawing before it gives, and two of the catch-all form (a code the
// table skips, and a positive one, as a driver's own status would be).
TEST(GraphErrorMsg, MessagesOfTheCodesTheStartGives) {
    const std::vector<std::pair<int16_t, std::string>> cases = {
        {0, "No error"},
        {-1, "Graphics not installed"},
        {-2, "Graphics hardware not detected"},
        {-5, "Not enough memory to load driver"},
        {-10, "Invalid graphics mode for selected driver"},
        {-15, "Graphics error (-15)"},
        {255, "Graphics error (255)"},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(graphics::grapherrormsg(code), text) << code;
}

TEST(GraphErrorMsg, DriverFileMessagesNameTheAdapterFound) {
    // -3 and -4 never arise (the drivers are built in); their texts carry
    // the driver file name of the adapter that the last initgraph found.
    graphics::use_adapter(graphics::offscreen_adapter(4, 4));
    int16_t driver = graphics::DETECT, mode = 0;
    graphics::initgraph(driver, mode, "");
    ASSERT_EQ(graphics::graphresult(), 0);
    EXPECT_EQ(graphics::grapherrormsg(-3), "Device driver file not found (OFFSCREEN.DRV)");
    EXPECT_EQ(graphics::grapherrormsg(-4), "Invalid device driver file (OFFSCREEN.DRV)");
    graphics::closegraph();
    graphics::use_adapter(std::nullopt);
    // No font is ever loaded, so no font file name was looked for.
    EXPECT_EQ(graphics::grapherrormsg(-8), "Font file not found ()");
    EXPECT_EQ(graphics::grapherrormsg(-13), "Invalid font file ()");
}
