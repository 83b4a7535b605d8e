// The pane's allow-passthrough option in a real tmux: on while the program
// needs it, and afterwards exactly as found (unset, set off at the pane, or
// on from the window, which is left alone), whether the program put it back
// itself or died by SIGKILL and left that to its guardian.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "tests/e2e/tmux_session.h"

namespace {

struct option_case {
    const char *name;
    const char *setup; // tmux command before the program starts, or ""
    const char *mode;  // "restore" or "kill"
    bool changes;      // the program must turn the option on itself
};

std::string own_value(tmux_session &s) {
    std::string v = s.command("show -pv -t 0 allow-passthrough");
    while (!v.empty() && v.back() == '\n')
        v.pop_back();
    return v;
}

} // namespace

TEST(TmuxPassthroughOption, OnWhileNeededThenExactlyAsFound) {
    const option_case cases[] = {
        {"unset, put back", "", "restore", true},
        {"unset, killed", "", "kill", true},
        {"off at the pane, put back", "set -p -t 0 allow-passthrough off", "restore", true},
        {"off at the pane, killed", "set -p -t 0 allow-passthrough off", "kill", true},
        {"on from the window", "set -w -t 0 allow-passthrough on", "restore", false},
    };
    for (const option_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The shell reads a line first, so that the option can be set up
        // before the program looks at it.
        tmux_session s(std::string("sh -c 'read go; exec ") + PASSTHROUGH_OPTION_PROBE + " " +
                           c.mode + "'",
                       80, 24);
        if (*c.setup != '\0') s.command(c.setup);
        const std::string before = own_value(s);
        s.press("Enter");
        ASSERT_TRUE(s.wait_for("enabled=")) << s.screen();
        EXPECT_NE(s.screen().find("enabled=1"), std::string::npos) << s.screen();
        EXPECT_NE(s.screen().find(c.changes ? "changed=1" : "changed=0"), std::string::npos)
            << s.screen();
        if (std::string(c.mode) == "kill") {
            EXPECT_EQ(s.pane_format("#{allow-passthrough}"), "1");
            EXPECT_EQ(own_value(s), c.changes ? "on" : before);
            s.press("Enter");
        } else {
            ASSERT_TRUE(s.wait_for("restored")) << s.screen();
        }
        ASSERT_TRUE(s.exit_status().has_value());
        // After SIGKILL the guardian puts it back within its grace period.
        for (int i = 0; i < 200 && own_value(s) != before; ++i)
            usleep(50 * 1000);
        EXPECT_EQ(own_value(s), before);
    }
}
