// The guardian of the pane's allow-passthrough option: a process started
// before the option is changed that puts it back when told, or when its
// socket closes (the program died, even by SIGKILL). It runs the tmux file
// found at the start, held open, and tries a tmux that hangs again.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace graphics {

struct guardian_link {
    pid_t pid = -1; // -1: none
    int fd = -1;    // the program's end of their socket pair
};

// Starts it for the pane of $TMUX_PANE. With `restore` it puts the option
// back as found (the pane's `own` value, unset when "") at the end and while
// the program is stopped (Ctrl+Z; a SIGSTOP cannot be seen). Should the
// program die, it writes `on_death` to the pane's terminal.
bool guardian_start(bool restore, const std::string &own, std::string_view on_death,
                    guardian_link &link);

// The outer terminal shows kitty images: at a death the guardian deletes
// them on the clients' terminals too.
void guardian_kitty_shown(const guardian_link &link);

// Tells it to restore and returns once it has ended (the option is back) or
// after a tmux command's time: one still trying a slow tmux goes on by
// itself (`link.pid` stays set).
void guardian_end(guardian_link &link);

} // namespace graphics
