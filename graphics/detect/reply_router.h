// The one way the graphics layer asks the terminal: a write of queries is
// sent with the rounds of replies it is to bring (each ended by a DA1
// reply), and this router, the console's only reply handler, takes every
// reply whenever it comes: it files it with the query it answers, in the
// oldest round still open, and hands each round, once its DA1 reply has
// come, to the one who sent it.
#pragma once

#include <deque>
#include <initializer_list>
#include <string_view>

#include "graphics/detect/replies.h"

namespace graphics {

// How long a write of queries waits for its DA1 replies: at first, and
// once a detection of this run got no reply at all.
constexpr int long_deadline_ms = 2000;
constexpr int short_deadline_ms = 300;

// Watching the queries (the termprobe tool): each write and each reply as
// it arrives. nullptr members are not called.
struct detection_observer {
    void (*sent)(std::string_view bytes, int deadline_ms) = nullptr;
    void (*reply)(std::string_view reply) = nullptr;
};
void observe_detection(const detection_observer &observer);

// Receives a round once its DA1 reply has come (also after the wait for
// it has ended), with the context its asker gave.
using round_taker = void (*)(const reply_round &round, void *context);

// A round of replies still to come: what it took so far, who takes it once
// complete (and its context), and the end of the wait for it.
struct queued_round {
    reply_round round;
    round_taker taker = nullptr;
    void *context = nullptr;
    long long due_ms = 0; // monotonic
};

// The rounds still open, oldest first, as the router keeps them: each reply
// is filed in the oldest one, and its DA1 reply completes that round.
class round_queue {
  public:
    // A round for the queries in `asked` and DA1, of write number `write`.
    void open(query_set asked, unsigned write, round_taker taker, void *context, long long due_ms);
    // Gives up the rounds due before now_ms: their replies are not coming
    // (a tmux pane that nobody sees passes no query on).
    void give_up_before(long long now_ms);
    // Files one whole reply (CSI ..., or a DCS, APC, OSC string) in the
    // oldest open round; one that comes when none is open is dropped. True
    // when it was that round's DA1 reply: the round, complete, is taken out
    // and left in `done`.
    bool file(std::string_view reply, queued_round &done);
    // The rounds still open, oldest first.
    const std::deque<queued_round> &still_open() const { return rounds_; }

  private:
    std::deque<queued_round> rounds_;
};

// Writes `bytes` (flushed, with what was written before) and waits at most
// `wait_ms` for its replies: one round for each query set in `rounds`, in
// the order the terminal answers them, each handed to `taker` (nullptr:
// dropped) with `context` once complete. Keys typed meanwhile stay
// typed-ahead keys. The write's number (reply_round::write) is left in
// `write` when given. True when every DA1 reply to come has come.
bool ask_terminal(std::string_view bytes, std::initializer_list<query_set> rounds,
                  round_taker taker, int wait_ms, unsigned *write = nullptr,
                  void *context = nullptr);

// Replies taken since the start of the run (any reply, a round's or not).
unsigned long replies_taken();

// The router's state for the run, a member of the detection part's
// (detect/detection_state.h). Main thread only.
struct reply_routing {
    round_queue open_rounds;     // the rounds still waiting for their DA1 reply
    detection_observer observer; // who watches the writes and replies (termprobe)
    unsigned writes = 0;         // writes of queries so far: the last one's number
    unsigned long taken = 0;     // replies taken so far, a round's or not
};
reply_routing &reply_router_part();

} // namespace graphics
