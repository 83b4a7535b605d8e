// Running a program with a deadline: in a process group of its own, its
// output read until the deadline, then the whole group killed and reaped,
// so that a program that hangs costs a bounded wait and leaves no process
// behind; and a program started on pipes for a conversation, ended the
// same way.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace services {

// What run_bounded gives besides an exit status.
constexpr int run_failed = -1;  // could not run, or ended by a signal
constexpr int run_overdue = -2; // still running at the deadline: killed

// The name that runs the file open on `fd` (opened O_PATH and close-on-exec
// is enough): /proc/self/fd/<fd>. run_bounded and start_piped give a program
// named so that file across its exec, a script's interpreter opening it by
// that name; a forked child that runs it later must keep `fd` open.
std::string by_fd_path(int fd);

// Which name runs the file held on `fd` now: `path` while it still names
// that file (a script sees that path as its $0), else `by_fd` (its
// by_fd_path; the file is gone from `path` or another took its place),
// else `path` when `by_fd` is empty or `fd` is -1. Async-signal-safe.
const char *held_program_name(const char *path, int fd, const char *by_fd);

// Runs the program `path` with `argv` (ended by a null pointer) in a process
// group of its own, standard input and errors on /dev/null. Its output goes
// into [out, out + capacity) (the rest is read and dropped), `*size`
// receiving the count; with `out` null it goes to /dev/null. Once
// `deadline_ms` have passed the whole group is killed (a shell script's
// children too) and reaped; so is whatever it left running in its group
// when it ended. Returns the exit status, run_failed or run_overdue.
// Async-signal-safe (fork, execve, poll, read, waitpid, kill, nanosleep,
// clock_gettime): usable after a fork, too.
int run_bounded(const char *path, char *const argv[], char *out, std::size_t capacity,
                std::size_t *size, int deadline_ms);

// Starts the program `path` with `argv` (ended by a null pointer) in a
// process group of its own, its standard input the read end of a pipe whose
// write end goes to `*to_fd`, its standard output the write end of one whose
// read end goes to `*from_fd` (both close-on-exec), its errors on
// /dev/null. It is killed (SIGKILL) when the thread that started it ends,
// and so when this process ends in any way. Returns its pid, -1 when it
// could not be started.
pid_t start_piped(const char *path, char *const argv[], int *to_fd, int *from_fd);

// Ends what start_piped started: its input closed (a program that ends at
// the end of its input may go by itself within `grace_ms`), then its whole
// group killed, and it is reaped, waiting no longer than `deadline_ms` in
// all; one that still has not ended then (a process stuck in the kernel)
// is left to its SIGKILL.
void end_piped(pid_t pid, int to_fd, int from_fd, int grace_ms, int deadline_ms);

// Waits until `pid`, a child of this process, has ended, or until
// `deadline_ns` on the monotonic clock has passed. True when it ended and
// was reaped, its wait status in `*status` (which may be null).
// Async-signal-safe (waitpid, nanosleep, clock_gettime).
bool reap_by(pid_t pid, long long deadline_ns, int *status);

// In a child after a fork: the signals as a new program expects them (the
// default actions, none blocked: the parent's thread may block them all),
// /dev/null on standard input, output and errors, but standard output on
// `stdout_fd` when it is one (>= 0). Only async-signal-safe calls.
void child_start(int stdout_fd);

} // namespace services
