// A program, or code of the test's own, run in a child process with pipes or
// files as its standard streams, for tests of exit statuses and of what is
// written: the run-time's exits, error stops and traps end the process, so
// they are observed from outside.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace test_support {

class child_process {
  public:
    // Starts argv[0] (a path) with these arguments. Standard input is a pipe
    // that the test writes (stdin_path empty) or the file stdin_path opened
    // for reading; standard output is a pipe that the test reads (stdout_path
    // empty) or the file stdout_path opened for writing (e.g. "/dev/full").
    // Standard error is always a pipe. The environment is the test's own.
    explicit child_process(const std::vector<std::string> &argv, const std::string &stdin_path = "",
                           const std::string &stdout_path = "");
    // The same streams, but the child runs `body` in a forked copy of the
    // test; body ends the process itself (if it returns, the child exits
    // with 126).
    explicit child_process(const std::function<void()> &body, const std::string &stdin_path = "",
                           const std::string &stdout_path = "");
    ~child_process();
    child_process(const child_process &) = delete;
    child_process &operator=(const child_process &) = delete;

    pid_t pid() const { return pid_; }

    // Writes to the program's standard input (when it is a pipe).
    void write_input(std::string_view bytes);
    // Closes our end of the input pipe: the program sees the end of input.
    void close_input();

    // Closes our end of the output pipe: the program's next write fails.
    void close_output();

    // Reads output until `text` has appeared on standard output, or until
    // timeout_ms passed. True when it appeared.
    bool wait_for_output(std::string_view text, int timeout_ms);

    // Waits for the program to end, collecting its output. Gives the wait
    // status, or -1 when it did not end in time (then it is killed).
    int wait_exit(int timeout_ms);

    const std::string &out() const { return out_; }
    const std::string &err() const { return err_; }

  private:
    void start(const std::function<void()> &body, const std::string &stdin_path,
               const std::string &stdout_path);
    void read_available(int timeout_ms);

    pid_t pid_ = -1;  // the program, -1 once reaped
    int status_ = 0;  // its wait status once reaped
    int in_ = -1;     // write end of its standard input, or -1
    int out_fd_ = -1; // read end of its standard output, or -1
    int err_fd_ = -1; // read end of its standard error
    std::string out_; // standard output read so far
    std::string err_; // standard error read so far
};

// Runs argv to its end with `input` as its whole standard input; gives the
// wait status (-1 on a timeout of timeout_ms) and fills the outputs.
int run_with_input(const std::vector<std::string> &argv, std::string_view input, std::string &out,
                   std::string &err, int timeout_ms = 5000);

// How a child run to its end ended, and what it wrote.
struct child_result {
    int status = -1; // exit status, or -1 when ended by a signal
    int signal = 0;  // the signal that ended it, if any
    std::string out; // standard output, unless it went to a file
    std::string err; // standard error
};

// Runs body in a forked copy of this process to its end, standard input
// /dev/null, standard output a pipe or the file stdout_path.
child_result run_forked(const std::function<void()> &body, const char *stdout_path = nullptr);

// Runs a program with no arguments the same way. The environment is this one
// without "87", plus the NAME=VALUE entries given.
child_result run_program(const std::string &path, const std::vector<std::string> &env_added,
                         const char *stdout_path = nullptr);

} // namespace test_support
