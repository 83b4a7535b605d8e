/*
 * Times things that need a process or a terminal of their own: a program against the bare loops,
 * and initgraph's detection inside tmux or on a pseudo-terminal played by this process. Programs
 * are timed from outside, by the steady clock and the CPU time the kernel reports for the child.
 * The detection times are taken by the probe itself and come back through a temporary file, which
 * read_probe_file accepts once its "end" line is there. Failures are reported in the results: an
 * empty program list, or ran left false with the cause in how.
 */
#include "bench/process_timing.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/bare_loops.h"

extern char **environ;

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// Reads what initgraph-probe wrote; false until its "end" line is there.
bool read_probe_file(const std::string &file, detection_timing &t) {
    std::ifstream in(file);
    std::string word;
    bool ended = false;
    std::vector<double> ms;
    while (in >> word) {
        if (word == "driver") {
            in >> t.driver >> t.width >> t.height;
        } else if (word == "initgraph_us") {
            std::string line;
            // Takes just the rest of this line, so the "end" on the next one is left for the outer
            // loop. A value of 1500 becomes 1.5 ms.
            std::getline(in, line);
            std::istringstream values(line);
            double us = 0;
            while (values >> us)
                ms.push_back(us / 1000.0);
        } else if (word == "end") {
            ended = true;
        }
    }
    // Times are handed over only from a finished file, so a caller that polls never gets a partial
    // list. A file that does not exist yet simply reads as not ended.
    if (ended) t.ms = ms;
    return ended;
}

// The process id keeps two simultaneous runs apart, the tag the measurements within one run.
std::string temporary_file(const char *tag) {
    return "/tmp/run-benchmarks-" + std::to_string(getpid()) + "-" + tag;
}

} // namespace

// Counts the calling thread alone, and not the time it spends waiting or preempted.
double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Sorts its own copy, so the caller's order stays. An even count gives the mean of the middle two:
// 1, 2, 4, 10 gives 3. No values give 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Wall and CPU medians are taken separately, so the two may come from different runs.
double median_wall(const std::vector<run_time> &runs) {
    std::vector<double> v;
    for (const run_time &r : runs)
        v.push_back(r.wall_ms);
    return median(v);
}

double median_cpu(const std::vector<run_time> &runs) {
    std::vector<double> v;
    for (const run_time &r : runs)
        v.push_back(r.cpu_ms);
    return median(v);
}

namespace {

double timeval_ms(const timeval &t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// One run of the program; false when it cannot be started or fails.
bool run_program(const std::string &path, const posix_spawn_file_actions_t &actions, run_time &t) {
    char *argv[] = {const_cast<char *>(path.c_str()), nullptr};
    const auto start = clock_type::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ) != 0) return false;
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, not a running total over all children as
    // getrusage would. A signal may interrupt the wait, which is then repeated.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // Includes starting the process and its exit, not just the work of its main.
    t.wall_ms = ms_since(start);
    t.cpu_ms = timeval_ms(usage.ru_utime) + timeval_ms(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

run_time run_bare_loops() {
    const auto start = clock_type::now();
    const double cpu_start = thread_cpu_ms();
    bare_sinl_loop();
    bare_fsin_loop();
    return {ms_since(start), thread_cpu_ms() - cpu_start};
}

} // namespace

program_against_loops time_program_against_bare_loops(const std::string &path, int runs) {
    program_against_loops result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    run_bare_loops(); // warm-up: the C library's sinl paged in
    for (int k = 0; k < runs; ++k) {
        run_time t;
        if (!run_program(path, actions, t)) {
            // One failed run discards the program's earlier times too, so an empty list means
            // failure and a filled one is complete.
            result.program.clear();
            break;
        }
        result.program.push_back(t);
        // Program and loops take turns, so a slow spell of the machine tends to affect both sides.
        result.loops.push_back(run_bare_loops());
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

detection_timing time_detection_in_tmux(const std::string &probe, int count) {
    detection_timing t;
    const std::string file = temporary_file("tmux");
    const std::string socket = "run-benchmarks-" + std::to_string(getpid());
    // A leftover file with an "end" line would be taken for this run's result at once.
    std::remove(file.c_str());
    // A private server, without the user's configuration; LANG makes the
    // pane UTF-8, as a usual terminal is.
    const std::string start = "env -u TMUX tmux -L " + socket +
                              " -f /dev/null new-session -d -x 120 -y 40 'env LANG=C.UTF-8 " +
                              probe + " " + file + " " + std::to_string(count) + "'";
    if (std::system(start.c_str()) != 0) {
        t.how = "tmux did not start";
        return t;
    }
    // new-session -d returns without waiting for the probe, so the file is polled until it is
    // complete or the time is up.
    const auto deadline = clock_type::now() + std::chrono::seconds(30);
    while (!read_probe_file(file, t) && clock_type::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A server already gone is what the kill wanted: its status tells nothing.
    (void)!std::system(("env -u TMUX tmux -L " + socket + " kill-server 2>/dev/null").c_str());
    t.ran = !t.ms.empty();
    if (!t.ran) t.how = "no figures from the probe within 30 s";
    std::remove(file.c_str());
    return t;
}

// Plays the terminal for a probe started on a new pseudo-terminal. An empty reply makes a terminal
// that stays silent; otherwise each query is answered after the delay.
detection_timing time_detection_on_pty(const std::string &probe, int count,
                                       const std::string &reply, int reply_delay_ms) {
    detection_timing t;
    const std::string file = temporary_file(reply.empty() ? "silent" : "slow");
    std::remove(file.c_str());
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 24;
    if (!reply.empty()) { // a pixel size, so that the reply's sixel is taken
        ws.ws_xpixel = 800;
        ws.ws_ypixel = 480;
    }
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
        t.how = "no pseudo-terminal";
        return t;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // The child must lead a session of its own before TIOCSCTTY can make the slave its
        // controlling terminal.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        dup2(slave, STDERR_FILENO);
        close(master);
        close(slave);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        execl(probe.c_str(), probe.c_str(), file.c_str(), std::to_string(count).c_str(),
              static_cast<char *>(nullptr));
        // Reached only when execl fails; _exit leaves without flushing the output buffers copied
        // from the parent.
        _exit(127);
    }
    // While this process held the slave open, reading the master would not fail with EIO after the
    // probe's end.
    close(slave);
    // Everything the probe writes is read and thrown away; each DA1 query
    // (ESC [ c) gets the reply reply_delay_ms later, or none.
    const auto deadline = clock_type::now() + std::chrono::seconds(60);
    int status = 0;
    bool ended = false;
    std::string tail; // the end of what was read, where a query may be cut
    std::vector<clock_type::time_point> due;
    while (clock_type::now() < deadline) {
        // The delay is the same for each reply, so the queue is in order of time and checking its
        // front is enough.
        while (!due.empty() && due.front() <= clock_type::now()) {
            due.erase(due.begin());
            if (write(master, reply.data(), reply.size()) < 0) break;
        }
        pollfd p{master, POLLIN, 0};
        // The wait is limited to 5 ms so that due replies and the probe's exit are noticed even
        // when nothing arrives.
        if (poll(&p, 1, 5) > 0) {
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n < 0 && errno != EINTR && errno != EAGAIN) {
                // EIO: the probe closed the terminal; wait for its end.
                if (waitpid(pid, &status, 0) == pid) ended = true;
                break;
            }
            if (n > 0) tail.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t at = tail.find("\x1b[c"); at != std::string::npos;
                 at = tail.find("\x1b[c")) {
                // Removes the query with all that precedes it, so it is counted once.
                tail.erase(0, at + 3);
                if (!reply.empty())
                    due.push_back(clock_type::now() + std::chrono::milliseconds(reply_delay_ms));
            }
            // A query has three bytes, so at most two can be waiting for the rest: ESC [ at the
            // end of one read is completed by a c at the start of the next.
            if (tail.size() > 2) tail.erase(0, tail.size() - 2);
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
    }
    // A probe that was already waited for must not be signalled, since its process id may belong
    // to another process by now. One that outlived the deadline is killed and then waited for, so
    // no zombie remains.
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(master);
    // One read is enough here, unlike with tmux: the probe has ended and writes no more.
    read_probe_file(file, t);
    t.ran = !t.ms.empty();
    if (!t.ran) t.how = "no figures from the probe";
    std::remove(file.c_str());
    return t;
}
