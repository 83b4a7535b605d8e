// The tmux watch's end: the view it publishes is forgotten only once its
// thread has stopped, so that the next opening of the graphics screen reads
// the pane anew. A look of the watch is caught in the middle (a tmux on
// PATH that takes its time over `list-clients`) when the watch is stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "graphics/drivers.h"
#include "graphics/graph_codes.h"
#include "graphics/open_screen.h"
#include "graphics/tmux/pane_view.h"
#include "graphics/tmux/watch.h"
#include "tests/graphics/fake_terminal.h"
#include "tests/support/file_text.h"
#include "tests/support/private_tmux.h"

TEST(TmuxWatch, TheViewIsForgottenAfterTheWatchHasStopped) {
    test_support::private_tmux server;
    server.run("new-session -d -s a 'exec sleep 600'");
    const std::string bin = server.folder() + "/bin";
    ::mkdir(bin.c_str(), 0700);
    const std::string looks = server.file("looks");
    // The pane's tty is the fake terminal's (the program's own pane); a
    // look at the clients notes its start and takes most of a second.
    std::ofstream(bin + "/tmux") << "#!/bin/sh\n"
                                 << "case \"$*\" in\n"
                                 << "*'#{pane_tty}'*) echo \"$PANE_TTY_FOR_TEST\"; exit 0;;\n"
                                 << "list-clients*) echo look >> " << looks << "; sleep 0.8;;\n"
                                 << "esac\n"
                                 << "exec /usr/bin/tmux \"$@\"\n";
    ::chmod((bin + "/tmux").c_str(), 0700);
    const std::string tmux = server.tmux_variable();
    fake_terminal_setup setup;
    setup.tmux = tmux.c_str();
    setup.tmux_pane = "%0";
    const std::string path = bin + ":/usr/bin:/bin";
    const fake_terminal_run run = run_on_fake_terminal(setup, [&] {
        ::setenv("PATH", path.c_str(), 1);
        ::setenv("PANE_TTY_FOR_TEST", ::ttyname(STDOUT_FILENO), 1);
        graphics::open_screen screen;
        screen.row = graphics::find_driver(graphics::driver_kitty);
        screen.kitty_placeholders = true; // nothing to delete when hidden
        graphics::tmux_watch_start(graphics::watch_part(), screen, "");
        // The watch's own first look (the start read the view once): the
        // server is kept at work, so that its look once a second is made.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (test_support::lines_in(looks) < 2 && std::chrono::steady_clock::now() < deadline) {
            if (std::system("/usr/bin/tmux set -g @busy 1") != 0) break;
            ::usleep(100'000);
        }
        if (test_support::lines_in(looks) < 2) return std::string("the watch did not look");
        graphics::tmux_watch_stop(graphics::watch_part());
        return std::string(graphics::published_view_part().set ? "kept" : "forgotten");
    });
    EXPECT_EQ(run.report, "forgotten");
}
