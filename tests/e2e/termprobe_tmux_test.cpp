// termprobe in a real tmux pane with no client attached (a detached
// session, as over ssh after a disconnect): the detection asks nothing
// through passthrough and leaves the pane's option alone, and termprobe
// still reports the option as tmux has it and the way the picture would go.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"

TEST(TermprobeInTmux, NoClientAttachedSaysWhatIsTrue) {
    struct probe_case {
        const char *name;
        const char *setup; // tmux command before termprobe starts, or ""
        const char *env;
        std::vector<std::string> shown;     // each appears on the screen
        std::vector<std::string> not_shown; // none does
    };
    const probe_case cases[] = {
        {"option unset, braille",
         "",
         "",
         {"allow-passthrough as found \"\" (in force \"off\")",
          "passthrough allowed for the asking: no (no client attached",
          "no images: the BRAILLE driver writes characters to the pane"},
         {"no such option", "images plainly", "turned on"}},
        {"option on at the pane, braille",
         "set -p -t 0 allow-passthrough on",
         "",
         {"allow-passthrough as found \"on\" (in force \"on\")",
          "no images: the BRAILLE driver writes characters to the pane"},
         {"no such option", "images plainly"}},
        {"sixel forced",
         "",
         "GRAPHICS_DRIVER=sixel",
         {"allow-passthrough as found \"\" (in force \"off\")", "images plainly to tmux"},
         {"no such option", "no images"}},
    };
    for (const probe_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The shell reads a line first, so that the option can be set up
        // before termprobe looks at it.
        tmux_session s(std::string("sh -c 'read go; exec ") + TERMPROBE_BIN + "'", 160, 50, c.env);
        if (*c.setup != '\0') s.tmux(c.setup);
        s.press("Enter");
        const std::optional<int> status = s.exit_status();
        ASSERT_TRUE(status.has_value()) << s.screen();
        EXPECT_EQ(*status, 0);
        const std::string screen = s.screen();
        for (const std::string &text : c.shown)
            EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
        for (const std::string &text : c.not_shown)
            EXPECT_EQ(screen.find(text), std::string::npos) << text << "\n" << screen;
    }
}
