// Turns the pane's allow-passthrough on as the graphics screen does, says
// what it found, then ends as told: "restore" puts the option back and
// waits; "later" does so after a line; "kill" dies by SIGKILL after a line,
// leaving the way back to the guardian; "wait" waits for a line, and the
// test ends it from outside.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "graphics/tmux/passthrough_option.h"

int main(int argc, char **argv) {
    const char *mode = argc > 1 ? argv[1] : "restore";
    const bool on = graphics::tmux_passthrough_enable();
    const graphics::tmux_passthrough_state &found = graphics::tmux_passthrough_found();
    std::printf("enabled=%d changed=%d own=[%s] effective=[%s] pid=%d\n", on ? 1 : 0,
                found.changed ? 1 : 0, found.own.c_str(), found.effective.c_str(),
                static_cast<int>(::getpid()));
    std::fflush(stdout);
    if (std::strcmp(mode, "kill") == 0 || std::strcmp(mode, "wait") == 0) {
        // Wait for the test to have seen the option on.
        char c;
        if (::read(STDIN_FILENO, &c, 1) < 0) return 2;
        ::raise(SIGKILL);
    }
    char c;
    if (std::strcmp(mode, "later") == 0 && ::read(STDIN_FILENO, &c, 1) < 0) return 2;
    graphics::tmux_passthrough_restore();
    std::printf("restored\n");
    std::fflush(stdout);
    return 0;
}
