// Nothing of the program reaches another tmux pane, a shell or a title:
// the graphics probe runs in a pane of a private tmux whose client is on
// the played terminal (a kitty terminal that answers every DA1), in the
// panes and multiplexer stacks where a query or an image would go astray.
#include "tests/hardening/programs.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/deadline.h"
#include "tests/support/file_text.h"
#include "tests/support/private_tmux.h"
#include "tests/support/run_command.h"

namespace hardening {
namespace {

using test_support::private_tmux;

// The played outer terminal with a tmux client of `server` on it, its first
// pane running `command`.
player_setup tmux_client_on_terminal(const private_tmux &server, const std::string &command) {
    player_setup s = oddsum_on(kitty_reply);
    s.argv = {"/usr/bin/tmux", "-S", server.socket(), "-f", "/dev/null", "new-session", command};
    // tmux takes the first DA1 reply for its own until its terminal has
    // answered the secondary DA (as kitty does).
    s.secondary_reply = "\x1b[>1;4000;29c";
    return s;
}

// Plays the terminal until the probe in `pane` has opened its graphics
// screen: the detection is over.
bool graphics_open(terminal_player &p, const private_tmux &server, const std::string &pane,
                   int timeout_ms = 20000) {
    return test_support::wait_until(
        [&] { return server.run("display -p -t " + pane + " '#{alternate_on}'") == "1"; },
        timeout_ms, 100, [&](int ms) { p.pump(ms); });
}

// GNU screen's session outlives the tmux that showed it (it detaches on a
// hang-up): quit at the end of the test, whatever its outcome.
struct screen_session {
    std::string folder; // its SCREENDIR
    ~screen_session() {
        test_support::run_command("SCREENDIR=" + test_support::shell_quoted(folder) +
                                  " screen -S probe -X quit >/dev/null 2>&1");
    }
};

// The probe in a pane: detection, a picture, then it waits for a key.
std::string probe_command(const std::string &env = "") {
    return "env " + env + " " + GRAPHICS_STOP_PROBE + " key; exec sleep 600";
}

} // namespace

// The probe starts in a pane that is not the active one (split-window -d):
// the outer terminal's replies would go to the active pane, so nothing is
// asked through passthrough; the active pane (a raw `cat` into a file, as
// a shell would take it) receives nothing.
TEST(TmuxBoundaries, NoQueryFromAPaneThatIsNotActive) {
    private_tmux server;
    const std::string typed = server.file("typed");
    terminal_player p(tmux_client_on_terminal(server, "stty raw -echo; exec cat > " +
                                                          test_support::shell_quoted(typed)));
    ASSERT_TRUE(test_support::wait_until(
        [&] { return server.run("display -p -t %0 '#{session_attached}'") == "1"; }, 20000, 100,
        [&](int ms) { p.pump(ms); }));
    p.pump(500);
    const std::size_t before = test_support::file_text(typed).size();
    server.run("split-window -d -t %0 " + test_support::shell_quoted(probe_command()));
    ASSERT_TRUE(graphics_open(p, server, "%1")) << server.run("capture-pane -p -t %1");
    p.pump(3000); // replies to any query have come by now
    const std::string received = test_support::file_text(typed).substr(before);
    EXPECT_EQ(received, "") << "the active pane received " << testing::PrintToString(received);
    EXPECT_EQ(server.run("display -p -t %0 '#{pane_active}'"), "1");
    server.run("send-keys -t %1 x");
    p.pump(500);
    server.run("kill-server");
    p.wait_exit(10000);
}

// The probe's pane is active when it starts, and made inactive while the
// detection gets ready (a hook on the change of the pane's option selects
// the other pane, a raw `cat` into a file): the outer terminal's replies
// would now be typed into that pane, so nothing is asked through
// passthrough, and that pane receives nothing.
TEST(TmuxBoundaries, NoQueryOnceThePaneIsNoLongerActive) {
    private_tmux server;
    const std::string typed = server.file("typed");
    terminal_player p(tmux_client_on_terminal(server, "read go; " + probe_command()));
    ASSERT_TRUE(test_support::wait_until(
        [&] { return server.run("display -p -t %0 '#{session_attached}'") == "1"; }, 20000, 100,
        [&](int ms) { p.pump(ms); }));
    server.run("split-window -d -t %0 " +
               test_support::shell_quoted("stty raw -echo; exec cat > " +
                                          test_support::shell_quoted(typed)));
    ASSERT_TRUE(test_support::wait_until([&] { return ::access(typed.c_str(), F_OK) == 0; }, 20000,
                                         100, [&](int ms) { p.pump(ms); }));
    server.run("set-hook -g after-set-option 'select-pane -t %1'");
    p.pump(500);
    const std::size_t before = test_support::file_text(typed).size();
    server.run("send-keys -t %0 Enter");
    ASSERT_TRUE(graphics_open(p, server, "%0")) << server.run("capture-pane -p -t %0");
    p.pump(3000); // replies to any query have come by now
    EXPECT_EQ(server.run("display -p -t %1 '#{pane_active}'"), "1") << "the hook ran";
    const std::string received = test_support::file_text(typed).substr(before);
    EXPECT_EQ(received, "") << "the other pane received " << testing::PrintToString(received);
    server.run("send-keys -t %0 x");
    p.pump(500);
    server.run("kill-server");
    p.wait_exit(10000);
}

// ODDSUM in the active pane asks the terminal around tmux once in its run
// at one size of the pane: what it answered is kept, so that the second
// drawing sends no query that a pane switch in the meantime could turn into
// keys of another pane. After the terminal grew by a cell each way it is
// asked once more (xterm tells as its sixel limit the size of its window
// when asked), and then not again.
TEST(TmuxBoundaries, TheOuterTerminalIsAskedOncePerRunAndPaneSize) {
    private_tmux server;
    terminal_player p(tmux_client_on_terminal(server, ODDSUM_BIN));
    const std::string kitty_query = "\x1b_Gi=31,s=1,v=1,a=q";
    // The kitty queries seen after each pass: the third at the second's size.
    const std::size_t asked_after[] = {1, 2, 2};
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        if (pass == 2) {
            // 81 x 25 cells of 10 x 20 pixels; the pane a row less.
            p.resize(25, 81, 810, 500);
            ASSERT_TRUE(test_support::wait_until(
                [&] {
                    return server.run("display -p -t %0 '#{pane_width}x#{pane_height}'") == "81x24";
                },
                20000, 100, [&](int ms) { p.pump(ms); }))
                << server.run("display -p -t %0 '#{pane_width}x#{pane_height}'");
            p.type(" ");
        }
        // The pane's own text: what tmux writes to the terminal for it may
        // come in one whole redraw (on a busy machine), before or after
        // the key that began the pass, without the prompt's trailing blank.
        const std::string prompt(order_prompt, std::strlen(order_prompt) - 1);
        const auto at_order_prompt = [&] {
            const std::string pane = server.run("capture-pane -p -t %0");
            return pane.find(prompt) != std::string::npos &&
                   pane.find("Timings") == std::string::npos;
        };
        ASSERT_TRUE(test_support::wait_until(at_order_prompt, 20000, 100, [&](int ms) {
            p.pump(ms);
        })) << server.run("capture-pane -p -t %0");
        ASSERT_TRUE(enter_values(p, "601", "25"));
        const std::size_t drawn = p.output().size();
        p.type(" ");
        ASSERT_TRUE(p.wait_for(image_start(kitty_reply), 20000, drawn)) << "no image through tmux";
        p.pump(300);
        p.type("x");
        ASSERT_TRUE(p.wait_for(continue_prompt, 20000, drawn));
        EXPECT_EQ(p.count(kitty_query), asked_after[pass - 1]);
        if (pass != 1) p.type(" ");
    }
    server.run("kill-server");
    p.wait_exit(10000);
}

// A tmux inside a pane of another tmux, and GNU screen inside a tmux pane
// (TMUX and TMUX_PANE inherited from the outer pane, TERM not naming screen,
// so that only the missing XTVERSION answer tells): the outer tmux would
// take a kitty query (or any APC) passed up to it for its pane's title.
// The outer pane's title stays the default one (the host's name).
TEST(TmuxBoundaries, NothingForTheOuterPaneOfANestedMultiplexer) {
    for (const bool screen : {false, true}) {
        SCOPED_TRACE(screen ? "screen in tmux" : "tmux in tmux");
        private_tmux outer;
        private_tmux inner;
        const screen_session screen_quit{inner.file("screen")};
        // screen keeps its sockets in a folder of the test's own.
        const std::string inner_command =
            screen
                ? "mkdir -m 700 " + inner.file("screen") + " && SCREENDIR=" + inner.file("screen") +
                      " screen -c /dev/null -T xterm-256color -S probe sh -c " +
                      test_support::shell_quoted(probe_command("LANG=C.UTF-8"))
                : inner.command_prefix() + " new-session " +
                      test_support::shell_quoted(probe_command("LANG=C.UTF-8"));
        terminal_player p(tmux_client_on_terminal(outer, inner_command));
        // The probe's braille picture shows through both.
        ASSERT_TRUE(test_support::wait_until(
            [&] { return outer.run("capture-pane -p -t %0").find("\u28c0") != std::string::npos; },
            20000, 100, [&](int ms) { p.pump(ms); }))
            << outer.run("capture-pane -p -t %0");
        p.pump(2000);
        const std::string title = outer.run("display -p -t %0 '#{pane_title}'");
        EXPECT_EQ(title.find("Gi="), std::string::npos) << title;
        EXPECT_EQ(title, outer.run("display -p '#{host}'"));
        outer.run("send-keys -t %0 x");
        p.pump(500);
        outer.run("kill-server");
        p.wait_exit(10000);
    }
}

// GRAPHICS_DRIVER=KITTY in a pane of a session no client is attached to:
// no passthrough can carry the image, and tmux would take its APC strings
// for the pane's title. Text cells instead; the title stays.
TEST(TmuxBoundaries, ForcedKittyWithNoClientAttachedLeavesTheTitle) {
    private_tmux server;
    server.run("new-session -d -x 80 -y 24 " +
               test_support::shell_quoted(probe_command("GRAPHICS_DRIVER=KITTY LANG=C.UTF-8")));
    const std::string title = server.run("display -p -t %0 '#{pane_title}'");
    ASSERT_TRUE(test_support::wait_until(
        [&] { return server.run("display -p -t %0 '#{alternate_on}'") == "1"; }, 20000, 100,
        [](int ms) { ::usleep(static_cast<useconds_t>(ms) * 1000); }))
        << server.run("capture-pane -p -t %0");
    ::usleep(500 * 1000); // the picture is shown after the screen is opened
    const std::string now = server.run("display -p -t %0 '#{pane_title}'");
    EXPECT_EQ(now.find("Ga="), std::string::npos) << now;
    EXPECT_EQ(now, title);
    server.run("send-keys -t %0 x");
}

} // namespace hardening

namespace hardening {
namespace {

// A stand-in for tmux, first on the program's PATH: a folder with a script
// named tmux, which writes its pid (and that of a child, if it has one)
// into the file "pids" beside it.
struct tmux_stand_in {
    const char *what;
    const char *body;
};

const tmux_stand_in stand_ins[] = {
    {"hangs", "echo $$ >> \"$(dirname \"$0\")/pids\"\nsleep 600 &\n"
              "echo $! >> \"$(dirname \"$0\")/pids\"\nwait"},
    {"fails", "echo $$ >> \"$(dirname \"$0\")/pids\"\necho 'no server' >&2\nexit 1"},
    {"prints garbage",
     "echo $$ >> \"$(dirname \"$0\")/pids\"\nyes '%0 garbage 3 x' | head -c 50000"},
};

// Neither running nor a zombie waiting to be reaped.
bool gone(const std::string &pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

} // namespace

// ODDSUM in a real tmux pane, with a tmux on its PATH that hangs, fails or
// prints garbage: each question to it is bounded, so the picture comes
// within a few seconds (text cells: the pane cannot be confirmed), every key
// is answered, nothing of the stand-in is left running and the pane's
// option is as it was.
TEST(TmuxBoundaries, ATmuxThatHangsFailsOrPrintsGarbage) {
    for (const tmux_stand_in &t : stand_ins) {
        SCOPED_TRACE(t.what);
        private_tmux server;
        const std::string folder = server.file("bin");
        ::mkdir(folder.c_str(), 0755);
        std::ofstream(folder + "/tmux") << "#!/bin/sh\n" << t.body << "\n";
        ::chmod((folder + "/tmux").c_str(), 0755);
        terminal_player p(tmux_client_on_terminal(server, "env PATH=" + folder + ":/usr/bin:/bin " +
                                                              std::string(ODDSUM_BIN)));
        const std::string prompt(order_prompt, std::strlen(order_prompt) - 1);
        ASSERT_TRUE(test_support::wait_until(
            [&] { return server.run("capture-pane -p -t %0").find(prompt) != std::string::npos; },
            20000, 100, [&](int ms) { p.pump(ms); }))
            << server.run("capture-pane -p -t %0");
        // The pane stays when ODDSUM ends, for a look at its option.
        server.run("set -p -t %0 remain-on-exit on");
        const std::string option_before = server.run("show -pv -t %0 allow-passthrough");
        ASSERT_TRUE(enter_values(p, "7", "25"));
        const auto drawn = std::chrono::steady_clock::now();
        p.type(" ");
        ASSERT_TRUE(graphics_open(p, server, "%0", 15000)) << server.run("capture-pane -p -t %0");
        const auto braille_shown = [&] {
            return server.run("capture-pane -p -t %0").find("\xe2\xa0") != std::string::npos;
        };
        ASSERT_TRUE(test_support::wait_until(braille_shown, 15000, 50, [&](int ms) { p.pump(ms); }))
            << server.run("capture-pane -p -t %0");
        // One deadline of tmux's, and the drawing: well within this even on
        // a loaded machine (unbounded, the stand-in that hangs held the
        // picture back for ten minutes).
        EXPECT_LT(std::chrono::steady_clock::now() - drawn, std::chrono::seconds(10));
        p.type("x");
        ASSERT_TRUE(test_support::wait_until(
            [&] {
                return server.run("capture-pane -p -t %0").find(continue_prompt) !=
                       std::string::npos;
            },
            20000, 50, [&](int ms) { p.pump(ms); }))
            << server.run("capture-pane -p -t %0");
        p.type("q");
        ASSERT_TRUE(test_support::wait_until(
            [&] { return server.run("display -p -t %0 '#{pane_dead}'") == "1"; }, 20000, 50,
            [&](int ms) { p.pump(ms); }))
            << server.run("capture-pane -p -t %0");
        EXPECT_EQ(server.run("show -pv -t %0 allow-passthrough"), option_before);
        std::istringstream pids(test_support::file_text(folder + "/pids"));
        int count = 0;
        for (std::string pid; pids >> pid; ++count)
            EXPECT_TRUE(test_support::wait_until([&] { return gone(pid); }, 2000, 20,
                                                 [](int ms) { ::usleep(ms * 1000); }))
                << "left running: " << pid;
        EXPECT_GT(count, 0) << "the stand-in was asked";
    }
}

} // namespace hardening
