#include "tests/support/private_tmux.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

#include "tests/support/run_command.h"

namespace test_support {

private_tmux::private_tmux() {
    char folder[] = "/tmp/test-tmux-XXXXXX";
    if (::mkdtemp(folder) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = folder;
    socket_ = dir_ + "/socket";
}

private_tmux::~private_tmux() {
    run("kill-server");
    // tmux removes its socket when the server ends; the folder goes whole
    // in any case.
    run_command("rm -rf " + shell_quoted(dir_));
}

std::string private_tmux::command_prefix() const {
    return "tmux -S " + shell_quoted(socket_) + " -f /dev/null";
}

std::string private_tmux::run(const std::string &args) const {
    std::string out = run_command(command_prefix() + " " + args + " 2>/dev/null").out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::string private_tmux::tmux_variable() const {
    return socket_ + "," + run("display -p '#{pid}'") + ",0";
}

} // namespace test_support
