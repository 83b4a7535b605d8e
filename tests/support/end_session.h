// Ending everything a test started in a terminal session of its own (a tmux
// pane, an X terminal's shell): every process of the session, jobs in other
// process groups included, whatever state a test left them in.
#pragma once

#include <sys/types.h>

namespace test_support {

// The session that process `pid` belongs to; 0 when it is gone.
pid_t session_of(pid_t pid);

// Process `pid` exists and has not ended (no zombie waiting to be reaped).
bool process_running(pid_t pid);

// Kills every process of session `sid` (SIGKILL, so that a stopped job or a
// shell that traps signals ends too) and waits, up to five seconds, until
// none is left running.
void end_session(pid_t sid);

} // namespace test_support
