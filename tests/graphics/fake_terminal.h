// A fake terminal for the tests: a child process runs with the slave side of
// a pseudo-terminal as standard input and output, while the test plays the
// terminal on the master side, answering the DA1 query or staying silent.
#pragma once

#include <functional>
#include <string>

struct fake_terminal_setup {
    int cols = 80, rows = 24;    // the window size the child sees
    int xpixel = 0, ypixel = 0;  // its pixel size (0: not given)
    const char *term = "xterm";  // TERM, nullptr: unset
    const char *lc_all = "C";    // LC_ALL
    const char *reply = nullptr; // sent once DA1 arrives; nullptr: silent
    bool stdin_tty = true;       // else standard input is /dev/null
    bool stdout_tty = true;      // else standard output is a pipe
};

struct fake_terminal_run {
    std::string written; // every byte the child wrote to standard output
    std::string report;  // what the child's action returned
    int status = -1;     // the child's exit status
};

// Runs `action` in a child process on the fake terminal and returns what it
// wrote and reported.
fake_terminal_run run_on_fake_terminal(const fake_terminal_setup &setup,
                                       const std::function<std::string()> &action);
