#include "tests/support/private_tmux.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "tests/support/end_session.h"
#include "tests/support/run_command.h"

namespace test_support {

namespace {

// The sessions of the processes whose environment names the server at
// `socket` (TMUX=<socket>,...: every pane's process has it, and what those
// start), other than the caller's own.
std::set<pid_t> sessions_naming(const std::string &socket) {
    const std::string mark = std::string("TMUX=") + socket + ",";
    std::set<pid_t> sessions;
    DIR *proc = ::opendir("/proc");
    if (proc == nullptr) return sessions;
    while (const dirent *e = ::readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
        const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
        std::ifstream environ_file(std::string("/proc/") + e->d_name + "/environ",
                                   std::ios::binary);
        const std::string env((std::istreambuf_iterator<char>(environ_file)),
                              std::istreambuf_iterator<char>());
        std::size_t at = env.find(mark);
        if (at == std::string::npos || (at > 0 && env[at - 1] != '\0')) continue;
        const pid_t sid = session_of(pid);
        if (pid != ::getpid() && sid > 0 && sid != ::getsid(0)) sessions.insert(sid);
    }
    ::closedir(proc);
    return sessions;
}

} // namespace

private_tmux::private_tmux() {
    char templ[] = "/tmp/test-tmux-XXXXXX";
    if (::mkdtemp(templ) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    socket_ = dir_ + "/socket";
}

private_tmux::~private_tmux() {
    end();
    const std::string rm = "rm -rf " + shell_quoted(dir_);
    if (std::system(rm.c_str()) != 0) {
    }
}

std::string private_tmux::command_prefix() const {
    return "tmux -S " + shell_quoted(socket_) + " -f /dev/null";
}

std::string private_tmux::run(const std::string &args) const {
    // Errors to /dev/null unless `args` sends them elsewhere (2>&1 after it).
    std::string out = run_command(command_prefix() + " 2>/dev/null " + args).out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::string private_tmux::tmux_variable() const {
    return socket_ + "," + run("display -p '#{pid}'") + ",0";
}

void private_tmux::end() {
    end_server();
    // A pane's shell that traps SIGHUP outlives a server that a test ended
    // itself (kill-server) and goes on to its next command, a `sleep 600`
    // as like as not, with no server left to end it: whatever still names
    // this server ends with its session.
    for (const pid_t sid : sessions_naming(socket_))
        end_session(sid);
}

void private_tmux::end_server() {
    if (::access(socket_.c_str(), F_OK) != 0) return;
    // Each pane's process leads a session of its own: its shell, the
    // program, a shell's jobs. Ended while the pane still holds the
    // session's leader, so the session number is still theirs.
    const std::string server = run("display-message -p '#{pid}'");
    std::istringstream panes(run("list-panes -a -F '#{pane_pid}'"));
    for (std::string line; std::getline(panes, line);) {
        const pid_t sid = session_of(static_cast<pid_t>(std::atol(line.c_str())));
        if (sid > 0) end_session(sid);
    }
    run("kill-server");
    // The server is gone before the test goes on.
    const pid_t server_pid = static_cast<pid_t>(std::atol(server.c_str()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server_pid > 0 && ::kill(server_pid, 0) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    ::unlink(socket_.c_str());
}

} // namespace test_support
