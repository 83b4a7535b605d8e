/*
 * Finds the processes of a terminal session through /proc and kills them until none is left
 * running. read_status parses one process's stat line, members filters the whole of /proc with it,
 * and end_session repeats members, SIGKILL and a short pause. Nothing is kept between calls, so
 * each answer is a snapshot that may be out of date at once.
 */
#include "tests/support/end_session.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <string>
#include <vector>

namespace test_support {

namespace {

struct process_status {
    char state = 0; // R, S, T, Z, ...
    pid_t session = 0;
};

// Fields 3 (state) and 6 (session) of /proc/PID/stat; the name in field 2
// may hold blanks and parentheses, so the fields are counted from its end.
bool read_status(pid_t pid, process_status &out) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE *f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return false;
    char buffer[1024];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    const std::string stat(buffer);
    // The last ')' ends the name, whatever the name holds: "42 (a) b) S 1 42 42" leaves " S 1 42
    // 42", so state S, parent 1, group 42, session 42.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;
    int ppid = 0, pgrp = 0, session = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d %d %d", &state, &ppid, &pgrp, &session) != 4)
        return false;
    out.state = state;
    out.session = session;
    return true;
}

// The processes of session `sid` that have not ended (zombies aside).
std::vector<pid_t> members(pid_t sid) {
    std::vector<pid_t> found;
    DIR *proc = ::opendir("/proc");
    if (proc == nullptr) return found;
    while (const dirent *e = ::readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
        const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
        process_status s;
        // A process may end between readdir and this read; read_status then fails and it is passed
        // over.
        if (read_status(pid, s) && s.session == sid && s.state != 'Z' && s.state != 'X')
            found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

} // namespace

bool process_running(pid_t pid) {
    process_status s;
    return read_status(pid, s) && s.state != 'Z' && s.state != 'X';
}

pid_t session_of(pid_t pid) {
    process_status s;
    return pid > 0 && read_status(pid, s) ? s.session : 0;
}

// The guard drops 0, which session_of gives for a process that is gone, and session 1.
void end_session(pid_t sid) {
    if (sid <= 1) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Scanned anew each round, since a process may fork between the scan and its kill.
    for (;;) {
        const std::vector<pid_t> left = members(sid);
        if (left.empty() || std::chrono::steady_clock::now() > deadline) return;
        for (pid_t pid : left)
            ::kill(pid, SIGKILL);
        struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

} // namespace test_support
