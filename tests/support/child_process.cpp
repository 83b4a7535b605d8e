// Running a program with pipes for tests.
#include "tests/support/child_process.h"

#include "tests/support/deadline.h"
#include "tests/support/reap.h"
#include "tests/support/write_fully.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// The process's own environment, an array of NAME=VALUE strings ended by a null pointer;
// run_program filters it to build the child's.
extern char **environ;

namespace test_support {

namespace {

// The exit status of a child whose body returned.
constexpr int body_returned = 126;

// Close-on-exec keeps both ends out of an exec'd program. A stray copy of a write end there would
// hold back the end of input or output from the reader.
void make_pipe(int fds[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

} // namespace

child_process::child_process(const std::vector<std::string> &argv, const std::string &stdin_path,
                             const std::string &stdout_path) {
    // The pointers refer to argv's own strings, which outlive the fork inside start. The array is
    // built before the fork, so the child has nothing left to do but exec; if that fails it exits
    // with 127.
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    start(
        [&] {
            ::execv(args[0], args.data());
            ::_exit(127);
        },
        stdin_path, stdout_path);
}

child_process::child_process(const std::function<void()> &body, const std::string &stdin_path,
                             const std::string &stdout_path) {
    start(body, stdin_path, stdout_path);
}

void child_process::start(const std::function<void()> &body, const std::string &stdin_path,
                          const std::string &stdout_path) {
    // -1 marks an end that does not exist because a file takes the pipe's place. The later closes
    // skip it, and in_ or out_fd_ then becomes -1, which the other methods take as nothing to
    // write or read.
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2];
    int in_file = -1, out_file = -1;
    if (stdin_path.empty())
        make_pipe(in);
    else if ((in_file = ::open(stdin_path.c_str(), O_RDONLY | O_CLOEXEC)) < 0)
        throw std::runtime_error("cannot open " + stdin_path);
    if (stdout_path.empty())
        make_pipe(out);
    else if ((out_file = ::open(stdout_path.c_str(), O_WRONLY | O_CLOEXEC)) < 0)
        throw std::runtime_error("cannot open " + stdout_path);
    make_pipe(err);

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // dup2 clears close-on-exec on the copy, so descriptors 0 to 2 survive an exec while the
    // originals do not.
    if (pid_ == 0) {
        ::dup2(in_file >= 0 ? in_file : in[0], STDIN_FILENO);
        ::dup2(out_file >= 0 ? out_file : out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // A body that runs without exec must not hold the pipes' other ends.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1], in_file, out_file})
            if (fd > STDERR_FILENO) ::close(fd);
        // Ignored signals stay ignored across fork and exec, and write_input makes the test ignore
        // SIGPIPE. Without the reset, a child started later would not die of a write to a closed
        // pipe.
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
            ::signal(sig, SIG_DFL);
        // _exit leaves out the exit handlers and the flush of stdio buffers, which the forked copy
        // shares in content with the test.
        body();
        ::_exit(body_returned);
    }
    // The parent must drop the child's ends: as long as it held out[1] or err[1] itself, read
    // would never report the end of output.
    for (int fd : {in[0], out[1], err[1], in_file, out_file})
        if (fd >= 0) ::close(fd);
    in_ = in[1];
    out_fd_ = out[0];
    err_fd_ = err[0];
}

child_process::~child_process() {
    // pid_ is still positive only if wait_exit has not run, so a test that leaves early does not
    // leave its program behind.
    if (pid_ > 0) kill_and_reap(pid_);
    for (int fd : {in_, out_fd_, err_fd_})
        if (fd >= 0) ::close(fd);
}

void child_process::write_input(std::string_view bytes) {
    // The test's own SIGPIPE must not end it if the program already left.
    ::signal(SIGPIPE, SIG_IGN);
    // A program that left early simply misses the rest.
    if (in_ >= 0) write_fully(in_, bytes);
}

void child_process::close_input() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
}

void child_process::close_output() {
    if (out_fd_ >= 0) ::close(out_fd_);
    out_fd_ = -1;
}

// Takes at most 4096 bytes from each stream per call, so callers loop. At the end of a stream the
// descriptor becomes -1, which poll ignores on the next call.
void child_process::read_available(int timeout_ms) {
    pollfd p[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    if (::poll(p, 2, timeout_ms) <= 0) return;
    char bytes[4096];
    for (int i = 0; i < 2; ++i) {
        // Once the writers are gone and the pipe is empty, poll may report POLLHUP without POLLIN;
        // read must still run then to see the end.
        if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP))) continue;
        ssize_t n = ::read(p[i].fd, bytes, sizeof bytes);
        if (n > 0)
            (i == 0 ? out_ : err_).append(bytes, static_cast<std::size_t>(n));
        else if (n == 0) {
            ::close(p[i].fd);
            (i == 0 ? out_fd_ : err_fd_) = -1;
        }
    }
}

// Searches all output collected so far, so text split between two reads is found, and text that
// arrived before the call counts at once.
bool child_process::wait_for_output(std::string_view text, int timeout_ms) {
    return wait_until([&] { return out_.find(text) != std::string::npos; }, timeout_ms, 20,
                      [&](int ms) { read_available(ms); });
}

int child_process::wait_exit(int timeout_ms) {
    if (pid_ < 0) return status_;
    // Output is read during the wait, because a program that fills a pipe would block in its write
    // and never end.
    const int status = reap_within(pid_, timeout_ms, [&] { read_available(10); });
    // Reset on a timeout too, so the destructor does not signal a process number that may since
    // belong to another process.
    pid_ = -1;
    if (status < 0) return -1;
    status_ = status;
    // What is left in the pipes; their write ends are closed now.
    while (out_fd_ >= 0 || err_fd_ >= 0)
        read_available(100);
    return status;
}

int run_with_input(const std::vector<std::string> &argv, std::string_view input, std::string &out,
                   std::string &err, int timeout_ms) {
    child_process child(argv);
    child.write_input(input);
    child.close_input();
    int status = child.wait_exit(timeout_ms);
    out = child.out();
    err = child.err();
    return status;
}

namespace {

child_result run_to_end(child_process &child) {
    child_result result;
    const int status = child.wait_exit(60000);
    // On a timeout of the 60 seconds neither line applies, and the result keeps status -1 with
    // signal 0.
    if (status >= 0 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (status >= 0 && WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.out = child.out();
    result.err = child.err();
    return result;
}

} // namespace

child_result run_forked(const std::function<void()> &body, const char *stdout_path) {
    child_process child(body, "/dev/null", stdout_path != nullptr ? stdout_path : "");
    return run_to_end(child);
}

child_result run_program(const std::string &path, const std::vector<std::string> &env_added,
                         const char *stdout_path) {
    std::vector<std::string> env_strings;
    // The comparison takes in the '=', so a variable named 870 is kept. Dropping the inherited
    // entry first means that with {"87=N"} added the child sees just one value.
    for (char **e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "87=", 3) != 0) env_strings.emplace_back(*e);
    env_strings.insert(env_strings.end(), env_added.begin(), env_added.end());
    // Pointers are taken only after the last insertion, since growing env_strings could move the
    // strings.
    std::vector<char *> envp;
    for (std::string &e : env_strings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = path;
    char *argv[] = {program.data(), nullptr};
    // execve returns only on failure; the body then returns and the child exits with 126.
    child_process child([&] { ::execve(argv[0], argv, envp.data()); }, "/dev/null",
                        stdout_path != nullptr ? stdout_path : "");
    return run_to_end(child);
}

} // namespace test_support
