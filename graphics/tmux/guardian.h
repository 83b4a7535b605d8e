// The guardian of the pane's allow-passthrough option: a small process of
// its own, started before the option is changed, that holds the way back.
// It follows the program's commands on a pipe and, when told to restore or
// when the pipe closes because the program died in any way (even by
// SIGKILL), puts the option back. The way back is in hand from the start:
// the tmux found then is kept open and run from that file, so a tmux taken
// off PATH (removed, renamed, upgraded) still runs; a tmux that hangs or a
// server that stalls is tried again for a while, each try with tmux's
// deadline, until the option is back or tmux says the pane or its server
// is gone.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace graphics {

// A program's arguments laid out before a fork, in one block: the strings
// end to end, each ended by a null byte, and the pointers into the block
// computed once it is complete, ended by a null pointer. It is neither
// copied nor moved, so the pointers stay in its own block.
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

// Everything the guardian does, prepared before the fork: the child only
// reads it (after a fork of a program with threads only async-signal-safe
// calls are allowed, so no allocation there).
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

// The guardian's commands. It answers a stop and a continuation with the
// same byte once tmux has done them (or failed to).
constexpr char guardian_restore = 'r';  // put the option back, then end
constexpr char guardian_stop = 's';     // put it back while the program is stopped
constexpr char guardian_continue = 'c'; // on again
constexpr char guardian_kitty = 'k';    // the outer terminal shows kitty images

// Starts the guardian with `plan`; false when it could not be.
bool guardian_start(guardian_plan &plan, guardian_link &link);

// Sends `command` (not a stop or a continuation) without waiting.
void guardian_tell(const guardian_link &link, char command);

// Sends a stop or a continuation on `to` and waits for its answer on
// `answers`, at most a little longer than one tmux command. Async-signal-
// safe: the stop and continuation handlers call it.
void guardian_ask(int to, int answers, char command);

// Tells the guardian to restore and closes its pipes; returns once it has
// ended (the option is back), or after one tmux command's time: a guardian
// that keeps trying a slow tmux is left to it (`link.pid` stays set).
void guardian_end(guardian_link &link);

} // namespace graphics
