// termprobe on fake terminals: it prints each query and each reply with its
// arrival time, escaped, and the driver ODDSUM would choose; it never sends
// a reply back to the terminal, it asks on the alternate screen and writes
// its report on the user's screen after, and it ends with 0. Its options
// print and end before anything goes to the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "fake_terminal.h"

namespace {

std::string run_termprobe() {
    execl(TERMPROBE_BIN, TERMPROBE_BIN, static_cast<char *>(nullptr));
    return "exec failed";
}

const std::string to_alternate = "\x1b[?1049h";
const std::string to_main = "\x1b[?1049l";

// The output without the query writes and the screen switches: what
// termprobe printed as text.
std::string printed(std::string written) {
    const std::string taken_out[] = {"\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c",
                                     "\x1b[?2;1;0S\x1b[?2026$p\x1b[>0q\x1b[c",
                                     "\x1b[?2;1;0S\x1b[?2026$p\x1b[>0q\x1b[14t\x1b[c", to_alternate,
                                     to_main};
    for (const std::string &query : taken_out)
        for (std::size_t at = written.find(query); at != std::string::npos;
             at = written.find(query))
            written.erase(at, query.size());
    return written;
}

} // namespace

TEST(Termprobe, ShowsQueriesRepliesAndTheChoice) {
    struct probe_case {
        const char *name;
        fake_terminal_setup setup;
        std::vector<std::string> lines; // each appears in the output
    };
    fake_terminal_setup late_sixel;
    late_sixel.xpixel = 800;
    late_sixel.ypixel = 480;
    late_sixel.reply = "\x1b[?62;4;22c";
    late_sixel.reply_delay_ms = 900;
    fake_terminal_setup hostile = late_sixel;
    hostile.reply_delay_ms = 0;
    hostile.reply = "\x1b]0;pwned\x07\x1b_Gi=31;OK\x1b\\\x1b[?62;22c";
    fake_terminal_setup silent;
    // TMUX_PANE is printed on the tmux line too: escaped there as well.
    // (TMUX names a server that runs but does not answer.)
    const live_tmux_socket server;
    fake_terminal_setup hostile_pane = late_sixel;
    hostile_pane.reply_delay_ms = 0;
    hostile_pane.tmux = server.tmux_variable().c_str();
    hostile_pane.tmux_pane = "%0\x1b]0;pwned\x07";
    fake_terminal_setup bad_driver;
    bad_driver.graphics_driver = "vga";
    const std::vector<probe_case> cases = {
        {"sixel, 900 ms late",
         late_sixel,
         {"query (waiting at most 2000 ms): \\e[?2;1;0S\\e[?2026$p\\e[>0q\\e[c\n",
          "query (waiting at most 2000 ms): \\e_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\\e\\\\\\e[c\n",
          " ms: \\e[?62;4;22c\n", "driver SIXEL, screen 800 x 460 pixels"}},
        {"replies that are sequences",
         hostile,
         {" ms: \\e]0;pwned\\x07\n", " ms: \\e_Gi=31;OK\\e\\\\\n",
          "driver KITTY, screen 800 x 480 pixels"}},
        {"silent", silent, {"no DA1 reply before the deadline", "driver ASCII, screen 80 x 24"}},
        {"TMUX_PANE with a title sequence",
         hostile_pane,
         {"TMUX_PANE = \"%0\\e]0;pwned\\x07\"", "tmux pane %0\\e]0;pwned\\x07"}},
        {"GRAPHICS_DRIVER=vga",
         bad_driver,
         {"GRAPHICS_DRIVER = \"vga\"\n",
          "GRAPHICS_DRIVER names no driver and is ignored; it takes kitty, sixel, braille, ascii\n",
          "driver ASCII, screen 80 x 24"}},
    };
    for (const probe_case &c : cases) {
        const fake_terminal_run run = run_on_fake_terminal(c.setup, run_termprobe);
        EXPECT_EQ(run.status, 0) << c.name;
        const std::string text = printed(run.written);
        for (const std::string &line : c.lines)
            EXPECT_NE(text.find(line), std::string::npos) << c.name << ": " << line << "\n" << text;
        // Nothing from the terminal goes back to it as a sequence.
        EXPECT_EQ(text.find('\x1b'), std::string::npos) << c.name << "\n" << text;
        EXPECT_EQ(text.find('\x07'), std::string::npos) << c.name;
    }
}

// The arrival time of a late reply is shown: at least its delay.
TEST(Termprobe, ArrivalTimeOfALateReply) {
    fake_terminal_setup setup;
    setup.reply = "\x1b[?62;22c";
    setup.reply_delay_ms = 900;
    const fake_terminal_run run = run_on_fake_terminal(setup, run_termprobe);
    const std::string tag = "reply after ";
    const std::size_t at = run.written.find(tag);
    ASSERT_NE(at, std::string::npos) << run.written;
    EXPECT_GE(std::stol(run.written.substr(at + tag.size())), 850);
}

// Every query goes out on the alternate screen, and the report comes after
// the user's screen is back: what a terminal printed of a query it did not
// know (the kitty query's payload, a stray "p") goes with the alternate
// screen, and the lines above stay. The wait for late replies is on the
// alternate screen too.
TEST(Termprobe, AsksOnTheAlternateScreenAndReportsOnTheUsers) {
    struct aside_case {
        const char *name;
        fake_terminal_setup setup;
    };
    fake_terminal_setup sixel;
    sixel.xpixel = 800;
    sixel.ypixel = 480;
    sixel.reply = "\x1b[?62;4;22c";
    fake_terminal_setup late = sixel;
    late.reply_delay_ms = 900;
    fake_terminal_setup kitty = sixel;
    kitty.reply = "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c";
    fake_terminal_setup silent;
    const aside_case cases[] = {
        {"sixel", sixel}, {"900 ms late", late}, {"kitty", kitty}, {"silent", silent}};
    const std::string queries[] = {"\x1b[?2;1;0S", "\x1b[?2026$p", "\x1b[>0q",
                                   "\x1b[14t",     "\x1b_G",       "\x1b[c"};
    for (const aside_case &c : cases) {
        SCOPED_TRACE(c.name);
        const fake_terminal_run run = run_on_fake_terminal(c.setup, run_termprobe);
        EXPECT_EQ(run.status, 0);
        const std::string &w = run.written;
        std::size_t first = std::string::npos, last = 0;
        for (const std::string &q : queries) {
            if (w.find(q) == std::string::npos) continue;
            first = std::min(first, w.find(q));
            last = std::max(last, w.rfind(q) + q.size());
        }
        ASSERT_NE(first, std::string::npos) << "no query sent";
        const std::size_t on = w.find(to_alternate);
        const std::size_t off = w.find(to_main);
        ASSERT_NE(on, std::string::npos) << w;
        ASSERT_NE(off, std::string::npos) << w;
        EXPECT_LT(on, first) << "a query before the alternate screen";
        EXPECT_LE(last, off) << "a query after the user's screen is back";
        EXPECT_EQ(w.find(to_alternate, on + 1), std::string::npos) << "one switch each way";
        EXPECT_EQ(w.find(to_main, off + 1), std::string::npos) << "one switch each way";
        // The report, whole, on the user's screen.
        const std::string report = w.substr(off + to_main.size());
        for (const char *part :
             {"termprobe " TERMPROBE_VERSION ": what the graphics detection asks", "query (waiting",
              "driver "})
            EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
        EXPECT_EQ(report.find('\x1b'), std::string::npos) << report;
        EXPECT_EQ(w.substr(0, on).find("termprobe: what"), std::string::npos)
            << "the report began before the questions";
    }
}

// --version and --help print on standard output and end with 0; anything
// else is refused with the usage on standard error and 2. None of them
// sends a byte to the terminal (no query, no screen switch): what the
// terminal got is the text alone, and a terminal that answers every query
// gets none to answer.
TEST(Termprobe, OptionsPrintAndEndBeforeTheTerminalIsAsked) {
    struct option_case {
        std::vector<std::string> args;
        int status;
        std::string out;       // what the terminal (a raw one) got, all of it
        std::string err_start; // how standard error begins
    };
    const std::string usage_line = "usage: termprobe [--version | --help]";
    const option_case cases[] = {
        {{"--version"}, 0, "termprobe " TERMPROBE_VERSION "\n", ""},
        {{"--help"}, 0, usage_line, ""},
        {{"--bogus"}, 2, "", "termprobe: unknown argument: --bogus\n" + usage_line},
        {{"-v"}, 2, "", "termprobe: unknown argument: -v\n" + usage_line},
        {{"--version", "extra"}, 2, "", "termprobe: unknown argument: extra\n" + usage_line},
    };
    for (const option_case &c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        char err_path[] = "/tmp/termprobe-err-XXXXXX";
        const int err_fd = ::mkstemp(err_path);
        ASSERT_GE(err_fd, 0);
        fake_terminal_setup setup;
        setup.reply = "\x1b[?62;4;22c";
        const fake_terminal_run run = run_on_fake_terminal(setup, [&] {
            ::dup2(err_fd, STDERR_FILENO);
            std::vector<char *> argv{const_cast<char *>(TERMPROBE_BIN)};
            for (const std::string &a : c.args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(TERMPROBE_BIN, argv.data());
            return std::string("exec failed");
        });
        std::ostringstream err;
        err << std::ifstream(err_path).rdbuf();
        ::close(err_fd);
        ::unlink(err_path);
        EXPECT_EQ(run.status, c.status);
        if (c.out == usage_line)
            EXPECT_EQ(run.written.rfind(usage_line + "\n", 0), 0u) << run.written;
        else
            EXPECT_EQ(run.written, c.out);
        EXPECT_EQ(run.written.find('\x1b'), std::string::npos) << run.written;
        EXPECT_EQ(err.str().rfind(c.err_start, 0), 0u) << err.str();
        if (c.status == 0) {
            EXPECT_EQ(err.str(), "");
        }
    }
}
