// The router of the terminal's replies: the rounds still open, oldest first,
// and the one reply handler of the console's input.
#include "graphics/detect/reply_router.h"

#include "services/console.h"
#include "services/input_source.h"
#include "services/terminal_replies.h"

namespace graphics {

void round_queue::open(query_set asked, unsigned write, round_taker taker, void *context,
                       long long due_ms) {
    queued_round r;
    r.round.asked = asked | query_bit(query::da1);
    r.round.write = write;
    r.taker = taker;
    r.context = context;
    r.due_ms = due_ms;
    rounds_.push_back(r);
}

void round_queue::give_up_before(long long now_ms) {
    while (!rounds_.empty() && rounds_.front().due_ms < now_ms)
        rounds_.pop_front();
}

bool round_queue::file(std::string_view reply, queued_round &done) {
    if (rounds_.empty() || !rounds_.front().round.take(reply)) return false;
    done = rounds_.front();
    rounds_.pop_front();
    return true;
}

namespace {

// Every reply, whenever it arrives: filed in the oldest open round, whose
// DA1 reply completes it and hands it to its taker.
void route(std::string_view reply) {
    reply_routing &routing = reply_router_part();
    ++routing.taken;
    if (routing.observer.reply != nullptr) routing.observer.reply(reply);
    queued_round done;
    if (routing.open_rounds.file(reply, done) && done.taker != nullptr)
        done.taker(done.round, done.context);
}

} // namespace

void observe_detection(const detection_observer &o) {
    reply_router_part().observer = o;
}

bool ask_terminal(std::string_view bytes, std::initializer_list<query_set> rounds,
                  round_taker taker, int wait_ms, unsigned *write, void *context) {
    reply_routing &routing = reply_router_part();
    services::set_reply_handler(route);
    services::flush_output();
    const long long now = services::monotonic_ms();
    const long long deadline = now + wait_ms;
    // Rounds overdue by now are given up, as the console's input gives up
    // their DA1 replies: the replies to come are this write's.
    routing.open_rounds.give_up_before(now);
    ++routing.writes;
    if (write != nullptr) *write = routing.writes;
    for (const query_set asked : rounds) {
        routing.open_rounds.open(asked, routing.writes, taker, context, deadline);
        services::replies_expect(deadline);
    }
    if (routing.observer.sent != nullptr) routing.observer.sent(bytes, wait_ms);
    services::write_bytes(bytes.data(), bytes.size());
    services::flush_output();
    // Replies that come later (of this write or an earlier one) are still
    // taken as replies, never as keys.
    return services::replies_await(deadline);
}

unsigned long replies_taken() {
    return reply_router_part().taken;
}

} // namespace graphics
