// Waiting for a program with a deadline.
#include "tests/support/reap.h"

#include "tests/support/deadline.h"

#include <csignal>
#include <sys/wait.h>

namespace test_support {

void kill_and_reap(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

int reap_within(pid_t pid, int timeout_ms, const std::function<void()> &meanwhile) {
    const auto deadline = deadline_after(timeout_ms);
    for (;;) {
        int status = 0;
        // Looked at before the deadline, so a program that has already ended gives its status even
        // with a timeout of 0.
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        if (remaining_ms(deadline) == 0) {
            kill_and_reap(pid);
            return -1;
        }
        // The loop has no sleep of its own: meanwhile() sets its pace and should wait a little.
        meanwhile();
    }
}

} // namespace test_support
