// The console in a real terminal (a pseudo-terminal): raw mode while it runs,
// the terminal's settings put back by every way of ending, and the typed
// number line with echo and Backspace.
#include "tests/support/ended_as.h"
#include "tests/support/terminal_player.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using test_support::terminal_player;

std::vector<std::string> probe(std::vector<std::string> commands) {
    commands.insert(commands.begin(), CONSOLE_PROBE);
    return commands;
}

const std::vector<std::string> environment = {"TERM=xterm", "LANG=C", "PATH=/usr/bin:/bin"};

terminal_player start(const std::vector<std::string> &commands) {
    test_support::player_setup setup;
    setup.argv = probe(commands);
    setup.env = environment;
    return terminal_player(setup);
}

struct ending_case {
    const char *what;
    std::vector<std::string> commands; // all start raw mode and print "ready"
    std::string typed;                 // typed after "ready"; empty: SIGTERM is sent
    int exit_status;                   // or -1 when it dies of a signal
    int signal;
};

TEST(ConsolePty, EveryEndingRestoresTheTerminal) {
    const ending_case cases[] = {
        {"halt", {"key", "halt:0"}, "x", 0, 0},
        {"return from main", {"key"}, "x", 0, 0},
        {"run-time error 106", {"int"}, "abc\r", 106, 0},
        {"Ctrl+C at a key prompt", {"key"}, "\x03", 255, 0},
        {"Ctrl+C in a number line", {"int"}, "12\x03", 255, 0},
        {"Ctrl+\\ (SIGQUIT)", {"key"}, "\x1c", -1, SIGQUIT},
        {"SIGTERM", {"key"}, "", -1, SIGTERM},
        {"crash", {"key", "crash"}, "x", -1, SIGSEGV},
    };
    for (const ending_case &c : cases) {
        [&] {
            SCOPED_TRACE(c.what);
            std::vector<std::string> commands = {"raw", "text:ready", "flush"};
            commands.insert(commands.end(), c.commands.begin(), c.commands.end());
            terminal_player s = start(commands);
            ASSERT_TRUE(s.wait_for("ready", 5000)) << s.output();

            termios during = s.settings();
            EXPECT_FALSE(during.c_lflag & ICANON);
            EXPECT_FALSE(during.c_lflag & ECHO);
            EXPECT_TRUE(during.c_lflag & ISIG);
            EXPECT_FALSE(test_support::same_terminal_settings(during, s.initial_settings()));

            if (c.typed.empty())
                ::kill(s.pid(), SIGTERM);
            else
                s.type(c.typed);
            int status = s.wait_exit(5000);
            EXPECT_TRUE(test_support::ended_as(status, c.exit_status, c.signal));
            EXPECT_TRUE(test_support::same_terminal_settings(s.settings(), s.initial_settings()));
        }();
    }
}

// Whatever the program switched on is switched off again, and a graphics
// string left open is closed, also on Ctrl+C.
TEST(ConsolePty, LeaveSequenceAndOpenStringOnInterrupt) {
    terminal_player s = start({"raw", "leave", "string", "text:ready", "flush", "key"});
    ASSERT_TRUE(s.wait_for("ready", 5000));
    s.type("\x03");
    int status = s.wait_exit(5000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
    std::string after = s.output().substr(s.output().find("ready"));
    EXPECT_NE(after.find("\x18\x1b\\\x1b[?25h"), std::string::npos);
    EXPECT_TRUE(test_support::same_terminal_settings(s.settings(), s.initial_settings()));
}

// Ctrl+Z puts the shell's settings back for the stop; where the stop does
// not happen (this session has no shell: its process group is orphaned, so
// the kernel discards the stop) the program goes on in raw mode.
TEST(ConsolePty, CtrlZWithoutAStopKeepsRawMode) {
    terminal_player s = start({"raw", "text:ready", "flush", "key"});
    ASSERT_TRUE(s.wait_for("ready", 5000));
    s.type("\x1a");
    ::usleep(200 * 1000);
    EXPECT_FALSE(s.settings().c_lflag & ICANON);
    s.type("x");
    ASSERT_TRUE(s.wait_for("key 120", 5000)) << s.output();
    EXPECT_EQ(s.wait_exit(5000), 0);
    EXPECT_TRUE(test_support::same_terminal_settings(s.settings(), s.initial_settings()));
}

// A hung-up terminal ends the program; it never waits on a dead terminal.
TEST(ConsolePty, HangUpEndsTheProgram) {
    terminal_player s = start({"raw", "text:ready", "flush", "int"});
    ASSERT_TRUE(s.wait_for("ready", 5000));
    s.hang_up();
    int status = s.wait_exit(5000);
    ASSERT_NE(status, -1) << "still running after the hang-up";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
}

struct line_case {
    const char *what;
    std::string typed;
    std::string echo; // what the terminal shows after "?"
    std::string result;
};

TEST(ConsolePty, TypedNumberLine) {
    const std::string spaces(125, ' ');
    const line_case cases[] = {
        {"echo", "42\r", "42\r\r\n", "int 42"},
        {"Backspace DEL and BS",
         "12\x7f"
         "3\b4\r",
         "12\b \b3\b \b4\r\r\n", "int 14"},
        {"Backspace on an empty line",
         "\x7f"
         "5\r",
         "5\r\r\n", "int 5"},
        {"empty lines wait for another", "\r\r7\r", "\r\r\n\r\r\n7\r\r\n", "int 7"},
        {"keys without a character ignored",
         "1\x1b[A\x1bOP"
         "2\r",
         "12\r\r\n", "int 12"},
        {"characters without a PC code ignored",
         "1\xe2\x82\xac\xe6\x97\xa5"
         "2\r",
         "12\r\r\n", "int 12"},
        {"at most 126 characters", spaces + "789\r", spaces + "7\r\r\n", "int 7"},
        {"rest of the line discarded", "3 x y\r", "3 x y\r\r\n", "int 3"},
    };
    for (const line_case &c : cases) {
        [&] {
            SCOPED_TRACE(c.what);
            terminal_player s = start({"raw", "text:?", "int"});
            ASSERT_TRUE(s.wait_for("?", 5000));
            s.type(c.typed);
            int status = s.wait_exit(5000);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << s.output();
            EXPECT_EQ(s.output(), "?" + c.echo + c.result + "\r\n");
        }();
    }
}

// Without raw mode the terminal edits the line itself: no second echo, and
// Ctrl+D on an empty line is the end of input.
TEST(ConsolePty, NumberLineInTheTerminalsOwnLineMode) {
    struct cooked_case {
        const char *what;
        std::string typed;
        int status;
        std::string output;
    };
    const cooked_case cases[] = {
        {"line edited by the terminal",
         "12\x7f"
         "3\r",
         0, "?12\b \b3\r\nint 13\r\n"},
        {"end of input", "\x04", 100, "?Runtime error 100 input ended\r\n"},
    };
    for (const cooked_case &c : cases) {
        [&] {
            SCOPED_TRACE(c.what);
            terminal_player s = start({"text:?", "int"});
            ASSERT_TRUE(s.wait_for("?", 5000));
            s.type(c.typed);
            int status = s.wait_exit(5000);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status;
            EXPECT_EQ(s.output(), c.output);
            EXPECT_TRUE(test_support::same_terminal_settings(s.settings(), s.initial_settings()));
        }();
    }
}

TEST(ConsolePty, KeysFromTheTerminal) {
    terminal_player s =
        start({"raw", "text:ready", "flush", "key", "key", "key", "key", "key", "key", "key"});
    ASSERT_TRUE(s.wait_for("ready", 5000));
    s.type("\x1b"); // Esc alone: decided after a short wait
    ASSERT_TRUE(s.wait_for("key 27\r\n", 5000)) << s.output();
    s.type("\x1bq"); // Alt+Q
    s.type("\x1b[1;5P"
           "Q");           // Ctrl+F1, typed ahead with a letter
    s.type("\x1b[?62;4c"); // a late reply to a query: no key
    s.type("\r");
    int status = s.wait_exit(5000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(s.output(), "readykey 27\r\nkey 0\r\nkey 16\r\nkey 0\r\nkey 94\r\nkey 81\r\n"
                          "key 13\r\n");
}

// ESC alone, or ESC [, is the Esc key (Alt+[) or the start of a reply cut
// right after it; only time and the next byte tell them apart. While a
// reply is due, and for a few seconds after its due time, the rest is
// waited for: the reply's pieces are no keys, and a key typed during that
// wait is a key after Esc (a keyboard sends Alt and a key whole). Once a
// terminal that never answered has been silent that long, ESC is the key
// after the short wait, and a key typed after it is a key of its own.
TEST(ConsolePty, EscWhileAReplyIsDueAndOnceItIsOverdue) {
    struct esc_case {
        const char *what;
        const char *due;                 // the outstanding reply's due time, from the start
        std::vector<std::string> pieces; // typed 400 ms apart
        int keys;                        // read by the program
        std::string output;
    };
    const std::vector<esc_case> cases = {
        {"due: a reply cut after its ESC", "due:5000", {"\x1b", "[?62;4c", "a"}, 1, "key 97\r\n"},
        {"due: a reply cut after ESC [", "due:5000", {"\x1b[", "?62;4c", "a"}, 1, "key 97\r\n"},
        {"due: Esc, then q", "due:5000", {"\x1b", "q"}, 2, "key 27\r\nkey 113\r\n"},
        {"due: Alt+Q", "due:5000", {"\x1bq"}, 2, "key 0\r\nkey 16\r\n"},
        {"just overdue: a reply cut after its ESC",
         "due:-1",
         {"\x1b", "[?62;4c", "a"},
         1,
         "key 97\r\n"},
        {"just overdue: Esc, then q", "due:-1", {"\x1b", "q"}, 2, "key 27\r\nkey 113\r\n"},
        {"silent: Esc, then q", "due:-4000", {"\x1b", "q"}, 2, "key 27\r\nkey 113\r\n"},
        {"silent: Alt+[, then q", "due:-4000", {"\x1b[", "q"}, 3, "key 0\r\nkey 26\r\nkey 113\r\n"},
    };
    for (const esc_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> commands = {"raw", c.due, "text:ready", "flush"};
        commands.insert(commands.end(), c.keys, "key");
        terminal_player s = start(commands);
        ASSERT_TRUE(s.wait_for("ready", 5000));
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            if (i > 0) s.pump(400);
            s.type(c.pieces[i]);
        }
        // A reply still due at the end is waited for (until its due time,
        // 5 s after the start) so that it does not reach the shell: the
        // program ends after that wait, not before it.
        const int status = s.wait_exit(15000);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(s.output(), "ready" + c.output);
    }
}

// On a terminal that never answered, its reply overdue by more than a late
// reply takes, Esc alone is answered after the short wait for a key's rest,
// not after the long one for a reply's (two seconds).
TEST(ConsolePty, EscIsAnsweredAtOnceOnceTheRepliesAreOverdue) {
    terminal_player s = start({"raw", "due:-4000", "text:ready", "flush", "key"});
    ASSERT_TRUE(s.wait_for("ready", 5000));
    const auto typed = std::chrono::steady_clock::now();
    s.type("\x1b");
    ASSERT_TRUE(s.wait_for("key 27\r\n", 5000)) << s.output();
    EXPECT_LT(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(1000))
        << "Esc waited for a reply that is overdue";
    EXPECT_EQ(s.wait_exit(5000), 0);
}

// A key that arrives while the wait hook awaits the terminal's reply (the
// graphics layer waits so for tmux before it shows a picture again) is the
// key the wait gives, at once: it was taken in with the reply and must not
// be left behind while the wait blocks for more input. So is Esc typed right
// after the answer, which only time tells from a reply's start.
TEST(ConsolePty, KeyTypedWhileTheWaitHookAwaitsAReplyIsTaken) {
    struct hook_case {
        const char *what;
        std::string reply; // the terminal's answer and the key typed with it
        std::string key;
    };
    const std::vector<hook_case> cases = {
        {"a key just before the answer", "a\x1b[?62;22c", "key 97\r\n"},
        {"Esc just after the answer", "\x1b[?62;22c\x1b", "key 27\r\n"},
    };
    for (const hook_case &c : cases) {
        SCOPED_TRACE(c.what);
        test_support::player_setup setup;
        setup.argv = probe({"raw", "askhook", "key", "key"});
        setup.env = environment;
        setup.reply = c.reply;
        terminal_player s(setup);
        const int status = s.wait_exit(5000);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // Each wait asks (ESC [ c) and gives the key that came with the answer.
        EXPECT_EQ(s.output(), "\x1b[c" + c.key + "\x1b[c" + c.key);
    }
}

TEST(ConsolePty, ClearScreenUsesTheTerminalsSequence) {
    terminal_player s = start({"clear", "text:|"});
    EXPECT_EQ(s.wait_exit(5000), 0);
    EXPECT_EQ(s.output(), "\x1b[H\x1b[2J|"); // xterm's "clear"
}

} // namespace
