/*
 * Drives a program in a tmux pane through command lines sent to the session's own server. The
 * constructor writes a shell script into a temporary folder and runs it in the pane; the script
 * leaves its records there as files. The status file appears last, so once exit_status returns a
 * value, both settings records can be read.
 */
#include "tests/e2e/tmux_session.h"

#include "tests/support/run_command.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

// A file's whole text.
std::string read_file(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void pause_ms(long ms) {
    // tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    struct timespec t = {ms / 1000, (ms % 1000) * 1000 * 1000};
    nanosleep(&t, nullptr);
}

} // namespace

tmux_session::tmux_session(const std::string &command, int cols, int rows, const std::string &env) {
    char templ[] = "/tmp/e2e-tmux-XXXXXX";
    if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    // The status is written under another name and then renamed, so a poller never reads a
    // half-written number.
    std::ofstream script(dir_ + "/run.sh");
    // The shell outlives a Ctrl-C or a signal meant for the program: a trap
    // with a command keeps the shell alive and leaves the program the
    // default disposition.
    script << "trap true INT TERM HUP QUIT\n"
           << "stty -g > " << dir_ << "/before\n"
           << "env LANG=C.UTF-8 " << env << " " << command << "\n"
           << "echo $? > " << dir_ << "/status.tmp\n"
           << "stty -g > " << dir_ << "/after\n"
           << "mv " << dir_ << "/status.tmp " << dir_ << "/status\n"
           << "exec sleep 600\n";
    // Flushes the script to disk before the pane's shell opens it.
    script.close();
    tmux("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
         " -e LANG=C.UTF-8 " + test_support::shell_quoted("sh " + dir_ + "/run.sh"));
}

tmux_session::~tmux_session() {
    // Comes before the removal, because the script in the pane writes into that folder.
    server_.end();
    std::string rm = "rm -rf " + test_support::shell_quoted(dir_);
    if (std::system(rm.c_str()) != 0) {
    }
}

std::string tmux_session::tmux(const std::string &args) {
    return server_.run(args + " 2>&1");
}

void tmux_session::type(const std::string &text) {
    // With -l, "Enter" is typed as five letters; -- lets text start with a dash.
    tmux("send-keys -t 0 -l -- " + test_support::shell_quoted(text));
}

void tmux_session::press(const std::string &key) {
    tmux("send-keys -t 0 " + key);
}

std::string tmux_session::screen() {
    return tmux("capture-pane -p -t 0");
}

std::optional<int> tmux_session::exit_status(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string path = dir_ + "/status";
    while (access(path.c_str(), R_OK) != 0) {
        // Checked after the file test, so even a zero timeout looks once.
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        pause_ms(50);
    }
    return std::atoi(read_file(path).c_str());
}

std::string tmux_session::settings_before() const {
    return read_file(dir_ + "/before");
}

std::string tmux_session::settings_after() const {
    return read_file(dir_ + "/after");
}

std::string tmux_session::pane_format(const std::string &format) {
    std::string out = tmux("display-message -p -t 0 " + test_support::shell_quoted(format));
    // Lets a caller compare with "1" rather than "1\n".
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}
