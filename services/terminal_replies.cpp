// The bookkeeping of outstanding replies to terminal queries, and the drain
// of an ending. What a signal handler reads lives in sig_atomic_t variables
// and a 64-bit time written only outside handlers.
#include "services/terminal_replies.h"
#include "services/terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace services {

namespace {

volatile sig_atomic_t outstanding = 0; // DA1 replies still to come
volatile long long due_at_ms = 0;      // when the last of them was due
volatile sig_atomic_t answered = 0;    // a reply came in this run: the terminal answers
long long first_due_ms = -1;           // when the run's first DA1 reply was due (-1: none asked)
// DA1 replies asked for and arrived in this run; more asked than arrived:
// one may still come, also after it was given up.
unsigned long asked = 0, arrived = 0;
reply_handler handler = nullptr;

// How long after its due time a reply may still come: over a slow link it
// takes 2 s or more, and a query after one that got nothing in time waits
// 300 ms only. A terminal that answers gets it after each query's due time;
// one that has not answered yet, after the run's first (a terminal that
// stays silent that long never answers, and its Esc is a key at once).
constexpr long long late_reply_ms = 3000;

} // namespace

void set_reply_handler(reply_handler h) {
    handler = h;
}

void replies_expect(long long due_ms) {
    // Replies overdue by now are given up (a tmux pane that nobody sees
    // passes no query on): waiting for them would hold every later wait for
    // replies to its full deadline.
    if (outstanding > 0 && monotonic_ms() > due_at_ms) outstanding = 0;
    due_at_ms = due_ms;
    if (first_due_ms < 0) first_due_ms = due_ms;
    outstanding = outstanding + 1;
    ++asked;
}

int replies_outstanding() {
    return outstanding;
}

bool replies_owed() {
    return arrived < asked;
}

long long replies_hold_until(long long now, int wait_ms) {
    if (!replies_owed()) return now;
    if (now <= due_at_ms) return now + wait_ms;
    const long long late_until = (answered != 0 ? due_at_ms : first_due_ms) + late_reply_ms;
    return std::max(now, std::min(now + wait_ms, late_until));
}

void reply_arrived(std::string_view reply) {
    answered = 1;
    if (is_da1_reply(reply)) {
        if (outstanding > 0) outstanding = outstanding - 1;
        if (arrived < asked) ++arrived;
    }
    if (handler != nullptr) handler(reply);
}

void terminal_drain_replies() {
    if (outstanding <= 0 || !stdin_is_terminal()) return;
    const int saved_errno = errno;
    // The first bytes may be the rest of a reply whose start the console's
    // input already took.
    da1_scanner scan(true);
    char buffer[256];
    while (outstanding > 0) {
        const long long left = due_at_ms - monotonic_ms();
        if (left <= 0) break;
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i)
            if (scan.feed(buffer[i]) && outstanding > 0) outstanding = outstanding - 1;
    }
    errno = saved_errno;
}

} // namespace services
