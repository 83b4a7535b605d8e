// The pane's allow-passthrough option in a real tmux: on while the program
// needs it, and afterwards exactly as found (unset, set off at the pane, or
// on from the window, which is left alone), whether the program put it back
// itself or died by SIGKILL and left that to its guardian.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/e2e/tmux_session.h"

namespace {

struct option_case {
    const char *name;
    const char *setup; // tmux command before the program starts, or ""
    // "restore", "kill", or "pkill": SIGKILL to every process of the
    // probe's name, as `pkill -KILL -x oddsum` does to ODDSUM (the guardian
    // has a name of its own and lives on).
    const char *mode;
    bool changes; // the program must turn the option on itself
};

std::string own_value(tmux_session &s) {
    std::string v = s.tmux("show -pv -t 0 allow-passthrough");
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
        {"unset, pkill -KILL -x", "", "pkill", true},
        {"on from the window", "set -w -t 0 allow-passthrough on", "restore", false},
    };
    for (const option_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The shell reads a line first, so that the option can be set up
        // before the program looks at it.
        const std::string mode = c.mode;
        tmux_session s(std::string("sh -c 'read go; exec ") + PASSTHROUGH_OPTION_PROBE + " " +
                           (mode == "pkill" ? "wait" : c.mode) + "'",
                       80, 24);
        if (*c.setup != '\0') s.tmux(c.setup);
        const std::string before = own_value(s);
        s.press("Enter");
        ASSERT_TRUE(s.wait_for("enabled=")) << s.screen();
        EXPECT_NE(s.screen().find("enabled=1"), std::string::npos) << s.screen();
        EXPECT_NE(s.screen().find(c.changes ? "changed=1" : "changed=0"), std::string::npos)
            << s.screen();
        if (mode == "kill" || mode == "pkill") {
            EXPECT_EQ(s.pane_format("#{allow-passthrough}"), "1");
            EXPECT_EQ(own_value(s), c.changes ? "on" : before);
            if (mode == "kill") {
                s.press("Enter");
            } else {
                const std::string name =
                    std::filesystem::path(PASSTHROUGH_OPTION_PROBE).filename().string();
                EXPECT_EQ(std::system(("pkill -KILL -x " + name).c_str()), 0);
            }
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
