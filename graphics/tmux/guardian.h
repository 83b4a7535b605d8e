// The guardian of the pane's allow-passthrough option: a process started
// before the option is changed that puts it back when told, or when its
// pipe closes because the program died (even by SIGKILL). It runs the tmux
// file found at the start, which the runner holds open (a tmux taken off
// PATH since still runs), and tries a tmux that hangs again for a while.
// While it holds a change, a stop of the program (Ctrl+Z) has it put the
// option back until the program continues (a stop by SIGSTOP cannot be
// seen).
#pragma once

#include <string>
#include <sys/types.h>

namespace graphics {

// What the guardian does, prepared before the fork: the child reads its
// copy (after a fork of a program with threads it may allocate nothing).
struct guardian_plan {
    std::string tmux;               // the tmux held by the runner: its path,
    int tmux_fd = -1;               // its file, kept open (-1: none),
    std::string tmux_by_fd;         // that file's /proc/self/fd name ("": none)
    std::string pane;               // the pane's id, "%3"
    bool restore = false;           // the option is changed: put it back as found,
    std::string own;                // the pane's own value ("": it had none, unset it)
    std::string clients;            // the format that lists the pane's clients ("": none)
    std::string clients_at_start;   // the clients then (record_clients)
    std::string pane_tty;           // the program's pane
    std::string death_bytes;        // for the pane's terminal after a death
    std::string client_death_bytes; // for the clients' terminals, straight
};

// The running guardian as the program holds it.
struct guardian_link {
    pid_t pid = -1;   // -1: none
    int to = -1;      // the write end of its command pipe
    int answers = -1; // the read end of its answer pipe
};

// Starts it, the plan's tmux set to the runner's, and with `plan.restore`
// hooks it to the program's stops; false when it could not be started.
bool guardian_start(guardian_plan &plan, guardian_link &link);

// Tells it that the outer terminal shows kitty images: should the program
// die, it deletes them on the clients' terminals too.
void guardian_kitty_shown(const guardian_link &link);

// Unhooks the stops, tells it to restore and closes its pipes; returns once
// it has ended (the option is back) or after a tmux command's time: one
// still trying a slow tmux goes on by itself (`link.pid` stays set).
void guardian_end(guardian_link &link);

} // namespace graphics
