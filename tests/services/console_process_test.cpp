// The console in real processes with pipes and files as standard input and
// output: number lines, keys, and the exit statuses of the ways a program
// ends.
#include "tests/support/child_process.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using test_support::child_process;

std::vector<std::string> probe(std::vector<std::string> commands) {
    commands.insert(commands.begin(), CONSOLE_PROBE);
    return commands;
}

int exit_code(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct run_case {
    const char *what;
    std::vector<std::string> commands;
    std::string input;
    int status;         // exit status
    std::string output; // all of standard output
    std::string error;  // standard error contains this
};

TEST(ConsoleProcess, PipedInputAndExitStatus) {
    const run_case cases[] = {
        {"blank lines skipped, rest of line discarded",
         {"int", "int"},
         "\n  \n\t 12 abc\n7\n",
         0,
         "int 12\nint 7\n",
         ""},
        {"one number per line",
         {"int", "int", "int"},
         "1 2\n3\n4\n",
         0,
         "int 1\nint 3\nint 4\n",
         ""},
        {"low 16 bits", {"int", "int"}, "40000\n$ffffffff\n", 0, "int -25536\nint -1\n", ""},
        {"a very long line is one line",
         {"int", "int"},
         "5 " + std::string(9000, 'x') + "\n6\n",
         0,
         "int 5\nint 6\n",
         ""},
        {"Windows line ends", {"int", "int"}, "5\r\n6\r\n", 0, "int 5\nint 6\n", ""},
        {"reals", {"real", "real"}, "1.5e2 x\n-.5", 0, "real 150\nreal -0.5\n", ""},
        {"keys after a number line",
         {"int", "key", "key"},
         "3 junk\nq\n",
         0,
         "int 3\nkey 113\nkey 13\n",
         ""},
        {"input ended at a read", {"int"}, "", 100, "", "Runtime error 100"},
        {"input ended at a later read", {"int", "int"}, "5\n", 100, "int 5\n", "Runtime error 100"},
        {"input ended after blank lines", {"real"}, "\n\n   \n", 100, "", "Runtime error 100"},
        {"input ended at a key prompt", {"key"}, "", 100, "", "Runtime error 100"},
        {"input ended after keys", {"key", "key"}, "x", 100, "key 120\n", "Runtime error 100"},
        {"letters", {"int"}, "abc\n", 106, "", "Runtime error 106"},
        {"digits and letters", {"int"}, "12abc\n", 106, "", "Runtime error 106"},
        {"point in an integer", {"int"}, "1.5\n", 106, "", "Runtime error 106"},
        {"integer out of range", {"int"}, "2147483648\n", 106, "", "Runtime error 106"},
        {"real out of range, traps armed",
         {"fp", "real"},
         "1e5000\n",
         106,
         "",
         "Runtime error 106"},
        {"output before the stop is kept", {"text:before", "int"}, "x\n", 106, "before", ""},
        {"halt with a status", {"text:a", "halt:3"}, "", 3, "a", ""},
        {"return from main flushes", {"text:no line end"}, "", 0, "no line end", ""},
        {"clear screen writes nothing to a pipe", {"clear", "text:|"}, "", 0, "|", ""},
    };
    for (const run_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string out, err;
        int status = test_support::run_with_input(probe(c.commands), c.input, out, err);
        EXPECT_EQ(exit_code(status), c.status) << err;
        EXPECT_EQ(out, c.output);
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
}

TEST(ConsoleProcess, FailedWriteIs101) {
    const std::vector<std::vector<std::string>> ways = {
        {"text:hello", "line"},   // a line end flushes
        {"text:hello", "int"},    // a read flushes first; the 101 comes before the 100
        {"text:hello"},           // the flush at the return from main
        {"text:hello", "halt:0"}, // the flush of halt_program
    };
    for (const auto &commands : ways) {
        SCOPED_TRACE(commands.back());
        child_process child(probe(commands), "/dev/null", "/dev/full");
        int status = child.wait_exit(5000);
        EXPECT_EQ(exit_code(status), 101);
        EXPECT_NE(child.err().find("Runtime error 101"), std::string::npos) << child.err();
    }
    // A status that already reports a failure is kept.
    child_process child(probe({"text:hello", "halt:1"}), "/dev/null", "/dev/full");
    EXPECT_EQ(exit_code(child.wait_exit(5000)), 1);
}

// A reader that went away is a failed write too, not a silent death by
// SIGPIPE.
TEST(ConsoleProcess, ClosedOutputPipeIs101) {
    child_process child(probe({"text:ready", "int", "text:late", "line"}));
    ASSERT_TRUE(child.wait_for_output("ready", 5000));
    child.close_output();
    child.write_input("1\n");
    int status = child.wait_exit(5000);
    EXPECT_EQ(exit_code(status), 101);
}

TEST(ConsoleProcess, SignalsDuringARead) {
    struct signal_case {
        int sig;
        bool exits_255; // else dies of the signal itself
    };
    for (signal_case c :
         {signal_case{SIGINT, true}, signal_case{SIGTERM, false}, signal_case{SIGHUP, false}}) {
        [&] {
            SCOPED_TRACE(c.sig);
            child_process child(probe({"text:ready", "int"}));
            ASSERT_TRUE(child.wait_for_output("ready", 5000));
            ::kill(child.pid(), c.sig);
            int status = child.wait_exit(5000);
            if (c.exits_255) {
                EXPECT_EQ(exit_code(status), 255);
            } else {
                ASSERT_TRUE(WIFSIGNALED(status));
                EXPECT_EQ(WTERMSIG(status), c.sig);
            }
        }();
    }
}

// The wait hook runs when the console is about to block, after the pending
// text went out, and not when the input is already there.
TEST(ConsoleProcess, WaitHookBeforeBlocking) {
    child_process child(probe({"hook", "text:prompt", "int", "int"}));
    ASSERT_TRUE(child.wait_for_output("prompt<wait>", 5000));
    child.write_input("1\n");
    ASSERT_TRUE(child.wait_for_output("int 1\n<wait>", 5000));
    child.write_input("2\n");
    child.close_input();
    EXPECT_EQ(exit_code(child.wait_exit(5000)), 0);
    EXPECT_EQ(child.out(), "prompt<wait>int 1\n<wait>int 2\n");
}

} // namespace
