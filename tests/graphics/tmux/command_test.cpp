// Running tmux with a deadline, against stand-ins for tmux written as shell
// scripts: a tmux that hangs costs a deadline, the questions right after it
// fail at once, and once it answers again it is followed again.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "graphics/tmux/command.h"
#include "tests/support/deadline.h"
#include "tests/support/fake_program.h"
#include "tests/support/file_text.h"

namespace {

using test_support::clock_type;
using test_support::ms_since;

// A folder with one executable script named tmux in it; removed at the end.
struct fake_tmux : test_support::fake_program {
    explicit fake_tmux(const std::string &body) : test_support::fake_program("tmux", body) {}
};

// A stand-in that hangs while the file "stalled" is there (a server that
// stopped answering), and else answers "ok"; it notes each run.
const char *const stalling = "echo run >> \"$(dirname \"$0\")/runs\"\n"
                             "while [ -e \"$(dirname \"$0\")/stalled\" ]; do sleep 0.05; done\n"
                             "echo ok";

// run_tmux keeps what it learns for the whole process: each case runs in a
// child of its own. A stall costs one deadline: the burst of questions
// right after it fails at once, without a run; once the quiet time is over
// one question tries tmux again, and tmux is followed again as soon as it
// answers (a stall is not taken for good).
TEST(RunTmuxDeathTest, AStallCostsTheStallNotTheRestOfTheRun) {
    const fake_tmux fake(stalling);
    EXPECT_EXIT(
        {
            ::setenv("PATH", (fake.dir() + ":/usr/bin:/bin").c_str(), 1);
            std::ofstream(fake.file("stalled")) << "";
            std::string out;
            auto start = clock_type::now();
            const bool first = graphics::run_tmux({"display", "-p", "x"}, out);
            const long first_ms = ms_since(start);
            bool ok = !first && graphics::tmux_runner_part().quiet_ms > 0 &&
                      first_ms >= graphics::tmux_deadline_ms &&
                      first_ms < graphics::tmux_deadline_ms + 1500;
            // A burst of ten questions: none waits, none runs tmux (the one
            // run is the first question's).
            start = clock_type::now();
            for (int i = 0; i < 10; ++i)
                ok = ok && !graphics::run_tmux({"display", "-p", "x"}, out);
            ok = ok && ms_since(start) < 200 && test_support::lines_in(fake.file("runs")) == 1;
            // The server answers again; after the quiet time, so does tmux.
            std::filesystem::remove(fake.file("stalled"));
            bool back = false;
            start = clock_type::now();
            while (!back && ms_since(start) < graphics::tmux_quiet_ms + 3000) {
                back = graphics::run_tmux({"display", "-p", "x"}, out);
                ::usleep(20'000);
            }
            ok = ok && back && out == "ok" && graphics::tmux_runner_part().quiet_ms == 0;
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The tmux found at the first look is used to the end, even when PATH
// changes afterwards (tmux removed from it, or another put first).
TEST(RunTmuxDeathTest, TheTmuxFoundFirstIsKept) {
    const fake_tmux first("echo first");
    const fake_tmux second("echo second");
    EXPECT_EXIT(
        {
            ::setenv("PATH", (first.dir() + ":/usr/bin:/bin").c_str(), 1);
            graphics::tmux_find();
            ::setenv("PATH", (second.dir() + ":/usr/bin:/bin").c_str(), 1);
            std::string out;
            const bool ran = graphics::run_tmux({"-V"}, out);
            std::_Exit(ran && out == "first" && graphics::tmux_path() == first.path() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
