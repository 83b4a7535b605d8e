// Waiting for a program that a test started, with a deadline: a program that
// does not end in time is killed, so that no test leaves one behind.
#pragma once

#include <functional>
#include <sys/types.h>

namespace test_support {

// Kills the program and waits until it has ended.
void kill_and_reap(pid_t pid);

// Waits for the program to end, calling meanwhile() between looks at it (to
// read its output, say). Gives its wait status, or -1 when it did not end
// within timeout_ms; then it is killed and reaped.
int reap_within(pid_t pid, int timeout_ms, const std::function<void()> &meanwhile);

} // namespace test_support
