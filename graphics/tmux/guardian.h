// The guardian of the pane's allow-passthrough option: a process started
// before the option is changed that puts it back when told, or when its
// pipe closes because the program died (even by SIGKILL). It runs the tmux
// file found at the start, kept open (a tmux taken off PATH since still
// runs), and tries a tmux that hangs again for a while, each try within
// tmux's deadline, until the option is back or the pane or server is gone.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace graphics {

// A program's arguments prepared before a fork in one block, the strings
// end to end, and the pointers into it (ended by a null pointer) computed
// once it is complete. Never copied or moved: they point into its block.
class prepared_argv {
  public:
    prepared_argv() = default;
    prepared_argv(const prepared_argv &) = delete;
    prepared_argv &operator=(const prepared_argv &) = delete;
    void set(std::initializer_list<std::string_view> args);
    bool empty() const { return pointers_.empty(); }
    char *const *get() const { return pointers_.data(); }

  private:
    std::string bytes_;
    std::vector<char *> pointers_;
};

// What the guardian does, prepared before the fork: the child reads its
// copy (after a fork of a program with threads it may allocate nothing).
struct guardian_plan {
    std::string tmux;               // the tmux found at the start, by path
    prepared_argv restore;          // puts the option back as found (empty: leave it)
    prepared_argv on;               // turns it on again after a stop
    prepared_argv clients;          // lists the pane's clients' terminals (empty: none)
    std::string clients_at_start;   // the clients' terminals then (record_clients)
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

// Its commands; a stop or a continuation is answered with its own byte.
constexpr char guardian_restore = 'r';  // put the option back, then end
constexpr char guardian_stop = 's';     // put it back while the program is stopped
constexpr char guardian_continue = 'c'; // on again
constexpr char guardian_kitty = 'k';    // the outer terminal shows kitty images

// Starts it (`plan.tmux` then names the file it runs); false when it could
// not be.
bool guardian_start(guardian_plan &plan, guardian_link &link);

// Sends `command` on `to`; with `answers` (a stop or a continuation) it
// waits for the answer there, at most a little longer than a tmux command.
// Async-signal-safe.
void guardian_send(int to, int answers, char command);

// Tells it to restore and closes its pipes; returns once it has ended (the
// option is back) or after a tmux command's time: one still trying a slow
// tmux goes on by itself (`link.pid` stays set).
void guardian_end(guardian_link &link);

} // namespace graphics
