// How a child process ended, as a check for the tests: the exit status it
// exited with, or the signal it died of.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace test_support {

// Success when the wait status `status` says the child exited with
// exit_status (>= 0), or, where exit_status is -1, that it died of `signal`.
inline testing::AssertionResult ended_as(int status, int exit_status, int signal) {
    if (exit_status >= 0) {
        if (!WIFEXITED(status))
            return testing::AssertionFailure() << "did not exit (wait status " << status << ")";
        if (WEXITSTATUS(status) != exit_status)
            return testing::AssertionFailure()
                   << "exit status " << WEXITSTATUS(status) << ", not " << exit_status;
        return testing::AssertionSuccess();
    }
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer holds a signal raised inside a handler until the
    // handler returns, so the handler's own fallback ends the program:
    // exit status 128 + the signal.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal)
        return testing::AssertionSuccess();
#endif
    if (!WIFSIGNALED(status))
        return testing::AssertionFailure() << "no signal ended it (wait status " << status << ")";
    if (WTERMSIG(status) != signal)
        return testing::AssertionFailure()
               << "died of signal " << WTERMSIG(status) << ", not " << signal;
    return testing::AssertionSuccess();
}

} // namespace test_support
