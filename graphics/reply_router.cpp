// The router of the terminal's replies: the rounds still open, oldest first,
// and the one reply handler of the console's input.
#include "graphics/reply_router.h"

#include <deque>

#include "services/console.h"
#include "services/terminal_replies.h"

namespace graphics {

namespace {

struct open_round {
    reply_round round;
    round_taker taker = nullptr;
    long long due_ms = 0; // the end of the wait for it
};

std::deque<open_round> open_rounds; // oldest first
detection_observer observer;
unsigned writes = 0;
unsigned long taken = 0;

// Every reply, whenever it arrives: filed in the oldest open round, whose
// DA1 reply completes it. One nobody waits for is dropped.
void route(std::string_view reply) {
    ++taken;
    if (observer.reply != nullptr) observer.reply(reply);
    if (open_rounds.empty() || !open_rounds.front().round.take(reply)) return;
    const open_round done = open_rounds.front();
    open_rounds.pop_front();
    if (done.taker != nullptr) done.taker(done.round);
}

} // namespace

void observe_detection(const detection_observer &o) {
    observer = o;
}

bool ask_terminal(std::string_view bytes, std::initializer_list<query_set> rounds,
                  round_taker taker, int wait_ms, unsigned *write) {
    services::set_reply_handler(route);
    services::flush_output();
    const long long now = services::monotonic_ms();
    const long long deadline = now + wait_ms;
    // Rounds overdue by now are given up, as the console's input gives up
    // their DA1 replies (a tmux pane that nobody sees passes no query on):
    // the replies to come are this write's.
    while (!open_rounds.empty() && open_rounds.front().due_ms < now)
        open_rounds.pop_front();
    ++writes;
    if (write != nullptr) *write = writes;
    for (const query_set asked : rounds) {
        open_round r;
        r.round.asked = asked | query_bit(query::da1);
        r.round.write = writes;
        r.taker = taker;
        r.due_ms = deadline;
        open_rounds.push_back(r);
        services::replies_expect(deadline);
    }
    if (observer.sent != nullptr) observer.sent(bytes, wait_ms);
    services::write_bytes(bytes.data(), bytes.size());
    services::flush_output();
    // Replies that come later (of this write or an earlier one) are still
    // taken as replies, never as keys.
    return services::replies_await(deadline);
}

unsigned long replies_taken() {
    return taken;
}

} // namespace graphics
