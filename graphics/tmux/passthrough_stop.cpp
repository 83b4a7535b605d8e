// The stop and continuation hooks of the pane's allow-passthrough option.
#include "graphics/tmux/passthrough_stop.h"

#include <poll.h>
#include <unistd.h>

#include "services/monotonic_clock.h"
#include "services/output_buffer.h"
#include "services/terminal.h"
#include "services/terminal_replies.h"
#include "services/terminal_sequences.h"

namespace graphics {

namespace {

passthrough_stop_state stopping;

// Ctrl+Z: the leave sequence (a kitty image deleted through passthrough
// among it) must reach the outer terminal before passthrough goes off.
// tmux answers a DA1 itself once it has handled all that came before: the
// reply is waited for (raw mode is still on: it is not echoed, and it goes
// to no one else; what comes before it is dropped with it), then the
// guardian puts the option back. Async-signal-safe.
void off_while_stopped() {
    const int to = stopping.to_guardian.load(), from = stopping.from_guardian.load();
    if (to < 0) return;
    if (services::terminal_in_raw_mode()) {
        services::write_all(STDOUT_FILENO, services::seq::da1_query,
                            sizeof services::seq::da1_query - 1);
        pollfd p{STDIN_FILENO, POLLIN, 0};
        services::da1_scanner scan;
        const long long end_ns = services::monotonic_ns() + 1'000'000'000LL;
        bool done = false;
        while (!done && services::monotonic_ns() < end_ns) {
            if (::poll(&p, 1, 50) <= 0) continue;
            char bytes[64];
            const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
            done = n <= 0;
            for (ssize_t i = 0; i < n && !done; ++i)
                done = scan.feed(bytes[i]);
        }
    }
    guardian_send(to, from, guardian_stop);
}

// The continuation: passthrough on again before the frame is shown again.
void on_again() {
    guardian_send(stopping.to_guardian.load(), stopping.from_guardian.load(), guardian_continue);
}

} // namespace

void passthrough_stop_follow(const guardian_link &guardian) {
    stopping.to_guardian.store(guardian.to);
    stopping.from_guardian.store(guardian.answers);
    services::terminal_set_job_hooks(off_while_stopped, on_again);
}

void passthrough_stop_leave() {
    services::terminal_set_job_hooks(nullptr, nullptr);
    stopping.to_guardian.store(-1);
    stopping.from_guardian.store(-1);
}

} // namespace graphics
