// The endings again with tmux between the program and the terminal: ODDSUM
// runs in a pane of a private tmux whose client is on the played terminal
// (kitty or sixel), so its queries and images go through passthrough. After
// every ending the pane's allow-passthrough is as it was (off), and the
// terminal around tmux has no kitty image left and no string open.
#include "tests/hardening/programs.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/private_tmux.h"
#include "tests/support/run_command.h"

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

// The tmux on ODDSUM's PATH is taken away once the picture is up (an
// upgrade under way, a PATH entry removed), then ODDSUM is killed: its
// guardian still runs the tmux of the start, so the option comes back and
// the kitty image is deleted on the terminal around tmux.
TEST(OddsumEndingsInTmux, KilledAfterTheTmuxOnPathIsGone) {
    const test_support::private_tmux server;
    const std::string bin = server.folder() + "/bin";
    ASSERT_EQ(::mkdir(bin.c_str(), 0700), 0);
    ASSERT_EQ(::symlink("/usr/bin/tmux", (bin + "/tmux").c_str()), 0);
    player_setup s = oddsum_on(kitty_reply);
    const std::string pid_file = server.folder() + "/oddsum.pid";
    const std::string pane = "sh -c 'echo $$ > " + pid_file + "; PATH=" + bin + " exec " +
                             ODDSUM_BIN + "'; exec sleep 600";
    s.argv = {"/usr/bin/tmux", "-S", server.socket(), "-f", "/dev/null", "new-session", pane};
    s.secondary_reply = "\x1b[>41;379;0c";
    terminal_player p(s);
    ASSERT_TRUE(enter_values(p, "601", "25")) << p.output();
    p.type(" ");
    ASSERT_TRUE(p.wait_for(image_start(kitty_reply), 20000)) << "no image through tmux";
    EXPECT_EQ(server.run("show -pv -t 0 allow-passthrough"), "on");
    p.pump(300);
    pid_t pid = 0;
    if (FILE *f = std::fopen(pid_file.c_str(), "r")) {
        if (std::fscanf(f, "%d", &pid) != 1) pid = 0;
        std::fclose(f);
    }
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::unlink((bin + "/tmux").c_str()), 0);
    ::kill(pid, SIGKILL);
    bool restored = false;
    for (int i = 0; i < 100 && !restored; ++i) {
        p.pump(100);
        restored = ::kill(pid, 0) != 0 && server.run("show -pv -t 0 allow-passthrough").empty();
    }
    EXPECT_TRUE(restored) << "option: " << server.run("show -pv -t 0 allow-passthrough");
    p.pump(500);
    EXPECT_EQ(replay_terminal(p.output()).kitty_images, 0) << "the kitty image left outside";
    server.run("kill-server");
    p.wait_exit(10000);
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

namespace hardening {
namespace {

// ODDSUM as a job of bash in a pane of a private tmux on the played kitty
// terminal; `setup` is a tmux command before the program starts ("" none).
// Returns once the picture has gone out through tmux.
struct kitty_job {
    test_support::private_tmux server;
    player_setup setup;
    std::unique_ptr<terminal_player> player;
    std::string pane_command(const std::string &args) { return server.run(args); }
};

bool start_kitty_job(kitty_job &j, const std::string &option_setup) {
    j.setup = oddsum_on(kitty_reply);
    j.setup.argv = {"/usr/bin/tmux",
                    "-S",
                    j.server.socket(),
                    "-f",
                    "/dev/null",
                    "new-session",
                    "PS1='job$ ' exec /bin/bash --norc --noprofile -i"};
    j.setup.secondary_reply = "\x1b[>41;379;0c";
    j.player = std::make_unique<terminal_player>(j.setup);
    terminal_player &p = *j.player;
    if (!p.wait_for("job$", 10000)) return false;
    if (!option_setup.empty()) j.server.run(option_setup);
    p.type(std::string(ODDSUM_BIN) + "\r");
    if (!enter_values(p, "601", "25")) return false;
    const std::size_t at = p.output().size();
    p.type(" ");
    if (!p.wait_for(image_start(kitty_reply), 20000, at)) return false;
    p.pump(300);
    return true;
}

// Pumps the played terminal until `done` holds (up to ten seconds).
template <typename F> bool pump_until(terminal_player &p, F done) {
    for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        p.pump(100);
    }
    return done();
}

} // namespace

// Ctrl-Z puts the pane's allow-passthrough back as found while the job is
// stopped, so that nothing run in the pane meanwhile reaches the terminal
// around tmux; fg turns it on again and the picture comes back, placed in
// the outer terminal's cells (the pane's top left there is 1;1).
TEST(OddsumInTmux, StoppedJobHasThePassthroughOptionAsFound) {
    kitty_job j;
    ASSERT_TRUE(start_kitty_job(j, "")) << j.player->output();
    terminal_player &p = *j.player;
    EXPECT_EQ(j.pane_command("show -pv -t 0 allow-passthrough"), "on");
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE("stop " + std::to_string(i));
        std::size_t at = p.output().size();
        p.type("\x1a");
        ASSERT_TRUE(p.wait_for("Stopped", 10000, at)) << p.output().substr(at);
        EXPECT_TRUE(pump_until(
            p, [&] { return j.pane_command("show -pv -t 0 allow-passthrough").empty(); }))
            << "while stopped: " << j.pane_command("show -pv -t 0 allow-passthrough");
        EXPECT_EQ(j.pane_command("show -pAv -t 0 allow-passthrough"), "off");
        EXPECT_EQ(replay_terminal(p.output()).kitty_images, 0) << "an image left while stopped";
        at = p.output().size();
        p.type("fg\r");
        ASSERT_TRUE(p.wait_for("\x1b"
                               "7\x1b[1;1H\x1b_Ga=T",
                               20000, at))
            << "no image placed after fg: " << testing::PrintToString(p.output().substr(at));
        EXPECT_EQ(j.pane_command("show -pv -t 0 allow-passthrough"), "on");
    }
    p.type(" Q");
    EXPECT_TRUE(
        pump_until(p, [&] { return j.pane_command("show -pv -t 0 allow-passthrough").empty(); }));
    j.server.run("kill-server");
    p.wait_exit(10000);
}

// A kitty image stays in the terminal around tmux whatever tmux draws over
// it. Another window selected: it is deleted there (tmux hands on nothing
// from a pane not shown) and shown again when the window is back. The
// pane killed (tmux closes it first: nothing the program writes arrives),
// or the program killed outright where the option was on already: its
// guardian deletes it.
TEST(OddsumInTmux, KittyImageGoneWhenThePaneIsHiddenOrKilled) {
    struct ending {
        const char *name;
        const char *option_setup; // before the program starts
        const char *kill;         // the tmux command or "SIGKILL"
    };
    const ending endings[] = {
        {"kill-pane", "", "kill-pane -t %0"},
        {"SIGKILL, the option on already", "set -w -t 0 allow-passthrough on", "SIGKILL"},
    };
    for (const ending &e : endings) {
        SCOPED_TRACE(e.name);
        kitty_job j;
        ASSERT_TRUE(start_kitty_job(j, e.option_setup)) << j.player->output();
        terminal_player &p = *j.player;
        EXPECT_EQ(replay_terminal(p.output()).kitty_images, 1);

        j.pane_command("new-window -d");
        j.pane_command("select-window -t :1");
        EXPECT_TRUE(pump_until(p, [&] { return replay_terminal(p.output()).kitty_images == 0; }))
            << "the image stays over another window";
        std::size_t at = p.output().size();
        j.pane_command("select-window -t :0");
        EXPECT_TRUE(p.wait_for("\x1b_Ga=T", 10000, at)) << "not shown again on its window";
        EXPECT_EQ(replay_terminal(p.output()).kitty_images, 1);

        // The program: the job of the pane's bash, its only child. Its image
        // has the program's process id for its id, and so has the deletion.
        const std::string shell = j.pane_command("list-panes -t 0 -F '#{pane_pid}'");
        ASSERT_FALSE(shell.empty());
        std::string program = test_support::run_command("pgrep -P " + shell).out;
        while (!program.empty() && program.back() == '\n')
            program.pop_back();
        ASSERT_FALSE(program.empty());
        EXPECT_NE(p.output().find("\x1b_Ga=T,f=100,i=" + program + ","), std::string::npos);
        at = p.output().size();
        if (std::string(e.kill) == "SIGKILL")
            test_support::run_command("kill -KILL " + program);
        else
            j.pane_command(e.kill);
        EXPECT_TRUE(pump_until(p, [&] { return replay_terminal(p.output()).kitty_images == 0; }))
            << "a kitty image left in the terminal around tmux";
        EXPECT_NE(p.output().find("\x1b_Ga=d,d=I,i=" + program + ",", at), std::string::npos)
            << "the deletion names another image";
        j.server.run("kill-server");
        p.wait_exit(10000);
        const terminal_state outside = replay_terminal(p.output());
        EXPECT_EQ(outside.kitty_images, 0);
        EXPECT_FALSE(outside.kitty_transfer_open);
    }
}

} // namespace hardening

namespace hardening {
namespace {

// The process id of the program that the bash of `pane` runs (its only
// child), "" when there is none.
std::string job_of_pane(kitty_job &j, const std::string &pane) {
    const std::string shell = j.pane_command("display -p -t " + pane + " '#{pane_pid}'");
    if (shell.empty()) return {};
    std::string program = test_support::run_command("pgrep -P " + shell).out;
    while (!program.empty() && program.back() == '\n')
        program.pop_back();
    return program;
}

} // namespace

// Two ODDSUMs in two panes of one window on the kitty terminal: each
// picture has an id of its own (its program's process id), so that the
// second does not replace the first, and the first program's ending
// deletes its own picture and leaves the other's.
TEST(OddsumInTmux, TwoProgramsInOneWindowKeepTheirOwnPictures) {
    kitty_job j;
    ASSERT_TRUE(start_kitty_job(j, "")) << j.player->output();
    terminal_player &p = *j.player;
    j.pane_command("split-window -v -t %0 \"PS1='two$ ' exec /bin/bash --norc --noprofile -i\"");
    ASSERT_TRUE(p.wait_for("two$", 10000));
    std::size_t at = p.output().size();
    p.type(std::string(ODDSUM_BIN) + "\r");
    ASSERT_TRUE(enter_values(p, "601", "25", at));
    at = p.output().size();
    p.type(" ");
    ASSERT_TRUE(p.wait_for(image_start(kitty_reply), 20000, at)) << "no second picture";
    p.pump(500);
    const std::string first = job_of_pane(j, "%0"), second = job_of_pane(j, "%1");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    const auto shown = [&](const std::string &id, std::size_t from) {
        return p.output().find("\x1b_Ga=T,f=100,i=" + id + ",", from) != std::string::npos;
    };
    EXPECT_TRUE(shown(first, 0));
    EXPECT_TRUE(shown(second, at));

    at = p.output().size();
    test_support::run_command("kill -TERM " + first);
    const std::string first_deleted = "\x1b_Ga=d,d=I,i=" + first + ",";
    EXPECT_TRUE(pump_until(p, [&] {
        return p.output().find(first_deleted, at) != std::string::npos;
    })) << "the first picture left";
    p.pump(1000);
    EXPECT_EQ(p.output().find("\x1b_Ga=d,d=I,i=" + second + ",", at), std::string::npos)
        << "the second picture deleted with the first program";
    j.server.run("kill-server");
    p.wait_exit(10000);
}

// ODDSUM killed outright while a client whose terminal is itself tmux (by
// its name, or only by its version reply to tmux) or may be GNU screen (no
// version reply) shows the pane, that client having attached after the
// picture came up: it gets no kitty string (it would take one for its
// pane's title), neither through tmux nor straight, and the kitty terminal
// still has its image deleted.
TEST(OddsumInTmux, KilledWhileALaterMultiplexerClientShowsThePane) {
    const struct {
        const char *term, *version_reply;
    } clients[] = {
        {"tmux-256color", "\x1bP>|tmux 3.3a\x1b\\"},
        {"xterm-256color", "\x1bP>|tmux 3.3a\x1b\\"},
        {"xterm-256color", ""},
    };
    for (const auto &c : clients) {
        SCOPED_TRACE(c.term);
        kitty_job j;
        ASSERT_TRUE(start_kitty_job(j, "")) << j.player->output();
        terminal_player &p = *j.player;
        player_setup s;
        s.argv = {"/usr/bin/tmux", "-S", j.server.socket(), "-f", "/dev/null", "attach"};
        s.env = {std::string("TERM=") + c.term, "PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                 "HOME=" + j.server.folder()};
        s.reply = "\x1b[?62;c";
        s.secondary_reply = "\x1b[>1;4000;29c";
        s.version_reply = c.version_reply;
        terminal_player nested(s);
        const auto pump_both = [&](int ms) {
            p.pump(ms / 2);
            nested.pump(ms / 2);
        };
        // Attached, with its version reply where it gives one.
        const std::string listed = std::string(c.term) + (*c.version_reply ? " tmux 3.3a" : " ");
        const std::string list = "list-clients -F '#{client_termname} #{client_termtype}'";
        bool attached = false;
        for (int i = 0; i < 100 && !attached; ++i) {
            pump_both(100);
            attached = j.pane_command(list).find(listed) != std::string::npos;
        }
        ASSERT_TRUE(attached) << j.pane_command(list);
        pump_both(1500); // the watch's look finds it
        const std::string program = job_of_pane(j, "%0");
        ASSERT_FALSE(program.empty());
        const std::size_t at = nested.output().size();
        test_support::run_command("kill -KILL " + program);
        bool restored = false;
        for (int i = 0; i < 100 && !restored; ++i) {
            pump_both(100);
            restored = j.pane_command("show -pv -t 0 allow-passthrough").empty();
        }
        EXPECT_TRUE(restored);
        pump_both(1000);
        EXPECT_EQ(nested.output().find("\x1b_G", at), std::string::npos)
            << "a kitty string to the nested tmux: "
            << testing::PrintToString(nested.output().substr(at));
        EXPECT_EQ(replay_terminal(p.output()).kitty_images, 0)
            << "a kitty image left in the terminal around tmux";
        j.server.run("kill-server");
        p.wait_exit(10000);
        nested.wait_exit(10000);
    }
}

} // namespace hardening
