// The endings again with tmux between the program and the terminal: ODDSUM
// runs in a pane of a private tmux whose client is on the played terminal
// (kitty or sixel), so its queries and images go through passthrough. After
// every ending the pane's allow-passthrough is as it was (off), and the
// terminal around tmux has no kitty image left and no string open.
#include "tests/hardening/programs.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "tests/support/private_tmux.h"

namespace hardening {
namespace {

struct tmux_ending {
    const char *name;
    int signal;        // sent to the program; 0: `typed` is typed
    const char *typed; // keys that end the program
};

const tmux_ending tmux_endings[] = {
    {"Q", 0, " Q"}, // the report, then Q at its prompt
    {"Ctrl-C", 0, "\x03"},  {"Ctrl-\\", 0, "\x1c"},   {"SIGTERM", SIGTERM, ""},
    {"SIGHUP", SIGHUP, ""}, {"SIGKILL", SIGKILL, ""},
};

} // namespace

TEST(OddsumEndingsInTmux, PassthroughPutBackAndNothingLeftOutside) {
    for (const std::string *reply : {&kitty_reply, &sixel_reply})
        for (const tmux_ending &e : tmux_endings) {
            const std::string kind = reply == &kitty_reply ? "kitty" : "sixel";
            SCOPED_TRACE(kind + ", " + e.name);
            const test_support::private_tmux server;
            player_setup s = oddsum_on(*reply);
            // A shell in the pane, as a user has it, runs the program and
            // stays; the program's pid goes to a file.
            const std::string pid_file = server.folder() + "/oddsum.pid";
            const std::string pane = "trap true INT QUIT TERM HUP; sh -c 'echo $$ > " + pid_file +
                                     "; exec " + ODDSUM_BIN + "'; exec sleep 600";
            s.argv = {"/usr/bin/tmux", "-S", server.socket(), "-f", "/dev/null",
                      "new-session",   pane};
            // tmux takes the first DA1 reply for its own until its
            // terminal has answered the secondary DA (as xterm does).
            s.secondary_reply = "\x1b[>41;379;0c";
            terminal_player p(s);
            ASSERT_TRUE(enter_values(p, "601", "25")) << p.output();
            const std::size_t at = p.output().size();
            p.type(" ");
            ASSERT_TRUE(p.wait_for(image_start(*reply), 20000, at))
                << "no image through tmux: " << testing::PrintToString(p.output());
            EXPECT_EQ(server.run("show -pv -t 0 allow-passthrough"), "on");
            p.pump(200);
            pid_t pid = 0;
            if (FILE *f = std::fopen(pid_file.c_str(), "r")) {
                if (std::fscanf(f, "%d", &pid) != 1) pid = 0;
                std::fclose(f);
            }
            ::unlink(pid_file.c_str());
            ASSERT_GT(pid, 0);
            if (e.signal != 0)
                ::kill(pid, e.signal);
            else
                p.type(e.typed);
            // The program has ended and the option is back, by the program
            // itself or by its guardian.
            bool ended = false;
            for (int i = 0; i < 100 && !ended; ++i) {
                p.pump(100);
                ended =
                    ::kill(pid, 0) != 0 && server.run("show -pv -t 0 allow-passthrough").empty();
            }
            EXPECT_TRUE(ended) << "running: " << (::kill(pid, 0) == 0)
                               << ", option: " << server.run("show -pv -t 0 allow-passthrough");
            EXPECT_EQ(server.run("show -pAv -t 0 allow-passthrough"), "off");
            p.pump(300);
            server.run("kill-server");
            p.wait_exit(10000);
            const terminal_state outside = replay_terminal(p.output());
            EXPECT_EQ(outside.kitty_images, 0) << "a kitty image left in the outer terminal";
            EXPECT_FALSE(outside.kitty_transfer_open);
            EXPECT_FALSE(outside.in_string);
        }
}

} // namespace hardening

namespace hardening {

// Job control in a tmux pane: ODDSUM as a job of bash in the pane, Ctrl-Z at
// the picture leaves no image in the terminal around tmux, and `kill %1` of
// the stopped job ends it with the option put back and nothing left open.
TEST(OddsumEndingsInTmux, StopAtThePictureThenKillTheJob) {
    for (const std::string *reply : {&kitty_reply, &sixel_reply}) {
        const std::string kind = reply == &kitty_reply ? "kitty" : "sixel";
        SCOPED_TRACE(kind);
        const test_support::private_tmux server;
        player_setup s = oddsum_on(*reply);
        s.argv = {"/usr/bin/tmux",
                  "-S",
                  server.socket(),
                  "-f",
                  "/dev/null",
                  "new-session",
                  "PS1='job$ ' exec /bin/bash --norc --noprofile -i"};
        s.secondary_reply = "\x1b[>41;379;0c";
        terminal_player p(s);
        ASSERT_TRUE(p.wait_for("job$", 10000)) << p.output();
        p.type(std::string(ODDSUM_BIN) + "\r");
        ASSERT_TRUE(enter_values(p, "601", "25")) << p.output();
        std::size_t at = p.output().size();
        p.type(" ");
        ASSERT_TRUE(p.wait_for(image_start(*reply), 20000, at)) << "no image through tmux";
        p.pump(300);

        at = p.output().size();
        p.type("\x1a");
        ASSERT_TRUE(p.wait_for("Stopped", 10000, at)) << p.output().substr(at);
        p.pump(500);
        EXPECT_EQ(replay_terminal(p.output()).kitty_images, 0) << "an image left while stopped";

        at = p.output().size();
        // The job dies of it when bash continues it; bash reports that at its
        // next prompt. The option comes back by the guardian.
        p.type("kill %1\r");
        bool restored = false;
        for (int i = 0; i < 100 && !restored; ++i) {
            p.pump(100);
            restored = server.run("show -pv -t 0 allow-passthrough").empty();
        }
        EXPECT_TRUE(restored);
        p.type("\r");
        EXPECT_TRUE(p.wait_for("Terminated", 10000, at)) << p.output().substr(at);
        server.run("kill-server");
        p.wait_exit(10000);
        const terminal_state outside = replay_terminal(p.output());
        EXPECT_EQ(outside.kitty_images, 0);
        EXPECT_FALSE(outside.kitty_transfer_open);
        EXPECT_FALSE(outside.in_string);
    }
}

} // namespace hardening
