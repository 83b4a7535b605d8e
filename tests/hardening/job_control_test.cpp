// ODDSUM as a job of an interactive shell (bash -i on the played terminal):
// Ctrl-Z gives the shell a sound terminal, fg brings back the picture, the
// drawing or the half-typed number as it was, and `kill %1` ends a stopped
// ODDSUM for good.
#include "tests/hardening/programs.h"

#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <utility>

namespace hardening {
namespace {

const char stopped[] = "Stopped";

// bash without start-up files, with a prompt the test can wait for.
player_setup shell_on(const std::string &reply) {
    player_setup s = oddsum_on(reply);
    s.argv = {"/bin/bash", "--norc", "--noprofile", "-i"};
    s.env.push_back("PS1=job$ ");
    return s;
}

// Starts ODDSUM from the shell's prompt.
bool start_oddsum(terminal_player &p) {
    if (!p.wait_for("job$ ", 10000)) return false;
    p.type(std::string(ODDSUM_BIN) + "\r");
    return p.wait_for(order_prompt, 10000);
}

// Ctrl-Z: true once the shell reports the stop; the terminal is then sound
// (main screen, cursor shown, no image, no string open).
bool stop_it(terminal_player &p) {
    const std::size_t from = p.output().size();
    p.type("\x1a");
    if (!p.wait_for(stopped, 10000, from) || !p.wait_for("job$ ", 10000, from)) return false;
    EXPECT_EQ(unsound(replay_terminal(p.output())), "") << "at the stop";
    return true;
}

// The cells of text written to a screen: cursor positioning, clearing and
// characters (UTF-8 kept whole), escape strings skipped.
using cell_map = std::map<std::pair<int, int>, std::string>;
cell_map text_cells_of(std::string_view b) {
    cell_map cells;
    int row = 1, col = 1;
    for (std::size_t i = 0; i < b.size();) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        if (c == 0x1b && i + 1 < b.size() && b[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < b.size() && (b[j] < 0x40 || b[j] > 0x7e))
                ++j;
            const std::string params(b.substr(i + 2, j - i - 2));
            if (j < b.size() && b[j] == 'H') {
                row = 1, col = 1;
                if (!params.empty()) std::sscanf(params.c_str(), "%d;%d", &row, &col);
            } else if (j < b.size() && b[j] == 'J' && params == "2") {
                cells.clear();
            }
            i = j + 1;
        } else if (c == 0x1b && i + 1 < b.size() && (b[i + 1] == '_' || b[i + 1] == 'P')) {
            const std::size_t end = b.find("\x1b\\", i + 2);
            i = end == std::string_view::npos ? b.size() : end + 2;
        } else if (c == 0x1b) {
            i += 2;
        } else if (c == '\r') {
            col = 1, ++i;
        } else if (c == '\n') {
            ++row, ++i;
        } else if (c < 0x20) {
            ++i;
        } else {
            std::size_t n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
            std::string ch(b.substr(i, n));
            if (ch == " ")
                cells.erase({row, col});
            else
                cells[{row, col}] = ch;
            ++col;
            i += n;
        }
    }
    return cells;
}

// The last whole image sent before `end`: a kitty transfer (all its chunks)
// or a sixel string, from its start to its final ST.
std::string last_image(const std::string &out, const std::string &reply, std::size_t end) {
    const std::size_t start = out.rfind(image_start(reply), end);
    if (start == std::string::npos) return "";
    const std::size_t last = reply == kitty_reply ? out.find("m=0;", start) : start;
    const std::size_t st = out.find("\x1b\\", last);
    return st == std::string::npos ? "" : out.substr(start, st + 2 - start);
}

const struct {
    const char *name;
    const std::string &reply;
} kinds[] = {{"kitty", kitty_reply}, {"sixel", sixel_reply}, {"braille", plain_reply}};

// Ctrl-Z at the picture, then fg: the graphics screen comes back with the
// same picture, sent whole.
TEST(JobControl, StopAndFgAtThePictureShowItAgain) {
    for (const auto &kind : kinds) {
        [&] {
            SCOPED_TRACE(kind.name);
            terminal_player p(shell_on(kind.reply));
            ASSERT_TRUE(start_oddsum(p)) << p.output();
            ASSERT_TRUE(enter_values(p, "601", "25"));
            const std::size_t opened = p.output().size();
            p.type(" ");
            ASSERT_TRUE(p.wait_for(image_start(kind.reply), 20000, opened)) << p.output();
            p.pump(300);
            const std::size_t before_stop = p.output().size();
            ASSERT_TRUE(stop_it(p)) << p.output().substr(before_stop);

            const std::size_t resumed = p.output().size();
            p.type("fg\r");
            ASSERT_TRUE(p.wait_for(enter_graphics, 10000, resumed)) << p.output().substr(resumed);
            ASSERT_TRUE(p.wait_for(image_start(kind.reply), 10000, resumed))
                << "the picture is not shown again";
            p.pump(300);
            const std::string &out = p.output();
            if (kind.reply == plain_reply) {
                const cell_map before =
                    text_cells_of(std::string_view(out).substr(opened, before_stop - opened));
                const std::size_t cleared = out.rfind("\x1b[2J");
                ASSERT_GT(cleared, resumed);
                const cell_map after = text_cells_of(std::string_view(out).substr(cleared));
                EXPECT_GT(before.size(), 100u);
                EXPECT_TRUE(before == after) << "the picture differs after fg";
            } else {
                const std::string before = last_image(out, kind.reply, before_stop);
                const std::string after = last_image(out, kind.reply, out.size());
                ASSERT_FALSE(before.empty());
                EXPECT_GT(out.rfind(image_start(kind.reply)), resumed);
                EXPECT_TRUE(before == after) << "the picture differs after fg";
            }

            // The program goes on as before: a key, then Q at the next prompt.
            p.type("x");
            ASSERT_TRUE(p.wait_for(continue_prompt, 10000, resumed));
            p.type("q");
            ASSERT_TRUE(p.wait_for("job$ ", 10000, out.rfind(continue_prompt)));
            EXPECT_EQ(unsound(replay_terminal(p.output())), "");
            p.type("exit\r");
            EXPECT_NE(p.wait_exit(10000), -1);
        }();
    }
}

// Ctrl-Z in the middle of a long drawing, then fg: the drawing goes on on
// its graphics screen; Ctrl-C then ends it soundly.
TEST(JobControl, StopAndFgDuringADrawing) {
    for (const auto &kind : {kinds[0], kinds[2]}) {
        [&] {
            SCOPED_TRACE(kind.name);
            terminal_player p(shell_on(kind.reply));
            ASSERT_TRUE(start_oddsum(p)) << p.output();
            ASSERT_TRUE(enter_values(p, "32765", "25"));
            const std::size_t opened = p.output().size();
            p.type(" ");
            ASSERT_TRUE(p.wait_for(image_start(kind.reply), 20000, opened)) << p.output();
            ASSERT_TRUE(stop_it(p));
            const std::size_t resumed = p.output().size();
            p.type("fg\r");
            ASSERT_TRUE(p.wait_for(enter_graphics, 10000, resumed)) << p.output().substr(resumed);
            const std::size_t entered = p.output().find(enter_graphics, resumed);
            ASSERT_TRUE(p.wait_for(image_start(kind.reply), 10000, entered))
                << "the drawing is not shown again";
            EXPECT_EQ(p.output().find(continue_prompt), std::string::npos) << "drawing ended";
            p.type("\x03");
            ASSERT_TRUE(p.wait_for("job$ ", 20000, entered));
            EXPECT_EQ(unsound(replay_terminal(p.output())), "");
            p.type("exit\r");
            EXPECT_NE(p.wait_exit(10000), -1);
        }();
    }
}

// The shell's one child: the job started at its prompt (0: none).
pid_t job_of(const terminal_player &p) {
    std::ifstream children("/proc/" + std::to_string(p.pid()) + "/task/" + std::to_string(p.pid()) +
                           "/children");
    pid_t program = 0;
    children >> program;
    return program;
}

// Stopped from outside (SIGSTOP, which the program cannot catch) during a
// long drawing, then `bg`: the job runs on in the background, where nothing
// of it reaches the terminal (the showing thread's images neither) while
// the shell owns it; fg shows the picture whole again.
TEST(JobControl, StoppedFromOutsideThenBgWritesNothing) {
    for (const auto &kind : {kinds[0], kinds[2]}) {
        [&] {
            SCOPED_TRACE(kind.name);
            terminal_player p(shell_on(kind.reply));
            ASSERT_TRUE(start_oddsum(p)) << p.output();
            const pid_t program = job_of(p);
            ASSERT_GT(program, 0);
            ASSERT_TRUE(enter_values(p, "32765", "25"));
            const std::size_t opened = p.output().size();
            p.type(" ");
            ASSERT_TRUE(p.wait_for(image_start(kind.reply), 20000, opened)) << p.output();
            std::size_t at = p.output().size();
            ::kill(program, SIGSTOP);
            ASSERT_TRUE(p.wait_for(stopped, 10000, at) && p.wait_for("job$ ", 10000, at));
            at = p.output().size();
            p.type("bg\r");
            ASSERT_TRUE(p.wait_for("job$ ", 10000, at));
            p.pump(3000);
            EXPECT_EQ(p.output().find(image_start(kind.reply), at), std::string::npos)
                << "written from the background: "
                << testing::PrintToString(p.output().substr(at, 200));
            const std::size_t resumed = p.output().size();
            p.type("fg\r");
            ASSERT_TRUE(p.wait_for(image_start(kind.reply), 10000, resumed))
                << "the picture is not shown again";
            EXPECT_EQ(p.output().find(continue_prompt), std::string::npos) << "drawing ended";
            p.type("\x03");
            ASSERT_TRUE(p.wait_for("job$ ", 20000, resumed));
            EXPECT_EQ(unsound(replay_terminal(p.output())), "");
            p.type("exit\r");
            EXPECT_NE(p.wait_exit(10000), -1);
        }();
    }
}

// Ctrl-Z while a number is half typed, then fg (or bg first: continued in
// the background, the program waits stopped again, touching nothing, until
// fg): the prompt's line shows again with the digits, and they are still
// there.
TEST(JobControl, StopAndFgWhileTypingShowTheLineAgain) {
    for (const char *between : {"", "bg\r"}) {
        [&] {
            SCOPED_TRACE(*between != 0 ? "bg, then fg" : "fg");
            terminal_player p(shell_on(plain_reply));
            ASSERT_TRUE(start_oddsum(p)) << p.output();
            p.type("6");
            ASSERT_TRUE(p.wait_for(std::string(order_prompt) + "6", 10000));
            ASSERT_TRUE(stop_it(p));
            if (*between != 0) {
                const std::size_t at = p.output().size();
                p.type(between);
                ASSERT_TRUE(p.wait_for("job$ ", 10000, at));
                p.pump(300);
                EXPECT_EQ(p.output().find(order_prompt, at), std::string::npos)
                    << "wrote to the terminal from the background";
            }
            const std::size_t resumed = p.output().size();
            p.type("fg\r");
            ASSERT_TRUE(p.wait_for(std::string(order_prompt) + "6", 10000, resumed))
                << p.output().substr(resumed);
            p.type("01\r");
            ASSERT_TRUE(p.wait_for(x_prompt, 10000, resumed));
            EXPECT_EQ(p.output().find("01\r\n01", resumed), std::string::npos)
                << "the terminal echoed: raw mode did not come back";
            p.type("25\r");
            ASSERT_TRUE(p.wait_for(draw_prompt, 10000, resumed));
            p.type("q");
            ASSERT_TRUE(p.wait_for("job$ ", 10000, p.output().rfind(draw_prompt)));
            EXPECT_EQ(p.output().find("Runtime error"), std::string::npos) << p.output();
            p.type("exit\r");
            EXPECT_NE(p.wait_exit(10000), -1);
        }();
    }
}

// `kill %1` of a stopped ODDSUM: the shell sends SIGTERM and SIGCONT; the
// program must die of SIGTERM, not stop again on the terminal it no longer
// owns. The shell may report the death only after its next child, so the
// process's own state is read (a zombie's wait status is in its stat line).
char process_state(pid_t pid, int &wait_status) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0; // gone: reaped
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    char state = 0;
    fields >> state;
    std::string field;
    for (int i = 4; i <= 52 && fields >> field; ++i)
        if (i == 52) wait_status = std::stoi(field); // exit_code
    return state;
}

TEST(JobControl, KillOfAStoppedOddsumEndsItBySigterm) {
    for (const auto &kind : {kinds[0], kinds[2]}) {
        [&] {
            SCOPED_TRACE(kind.name);
            terminal_player p(shell_on(kind.reply));
            ASSERT_TRUE(start_oddsum(p)) << p.output();
            const pid_t program = job_of(p);
            ASSERT_GT(program, 0);
            ASSERT_TRUE(enter_values(p, "601", "25"));
            const std::size_t opened = p.output().size();
            p.type(" ");
            ASSERT_TRUE(p.wait_for(image_start(kind.reply), 20000, opened));
            ASSERT_TRUE(stop_it(p));
            const std::size_t killed = p.output().size();
            p.type("kill %1\r");
            int status = 0;
            char state = 'T';
            for (int tries = 0; tries < 1000 && state != 'Z' && state != 0; ++tries) {
                p.pump(10);
                state = process_state(program, status);
            }
            ASSERT_TRUE(state == 'Z' || state == 0) << "still there in state " << state;
            if (state == 'Z') {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
            } else {
                // Reaped already: the shell says how it ended, at the latest
                // after the next command.
                p.type("jobs\r");
                EXPECT_TRUE(p.wait_for("Terminated", 10000, killed)) << p.output().substr(killed);
            }
            EXPECT_EQ(p.output().find("(tty output)", killed), std::string::npos);
            EXPECT_EQ(unsound(replay_terminal(p.output())), "");
            // A shell that has not yet seen the death still counts a stopped
            // job and wants a second exit.
            const std::size_t leaving = p.output().size();
            p.type("exit\r");
            if (p.wait_for("stopped jobs", 2000, leaving)) p.type("exit\r");
            EXPECT_NE(p.wait_exit(10000), -1);
        }();
    }
}

} // namespace
} // namespace hardening
