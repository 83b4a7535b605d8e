// The one way the graphics layer asks the terminal: a write of queries is
// sent with the rounds of replies it is to bring (each ended by a DA1
// reply), and this router, the console's only reply handler, takes every
// reply whenever it comes: it files it with the query it answers, in the
// oldest round still open, and hands each round, once its DA1 reply has
// come, to the one who sent it.
#pragma once

#include <initializer_list>
#include <string_view>

#include "graphics/detect_replies.h"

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
// it has ended).
using round_taker = void (*)(const reply_round &round);

// Writes `bytes` (flushed, with what was written before) and waits at most
// `wait_ms` for its replies: one round for each query set in `rounds`, in
// the order the terminal answers them, each handed to `taker` (nullptr:
// dropped) once complete. Keys typed meanwhile stay typed-ahead keys. The
// write's number (reply_round::write) is left in `write` when given. True
// when every DA1 reply to come has come.
bool ask_terminal(std::string_view bytes, std::initializer_list<query_set> rounds,
                  round_taker taker, int wait_ms, unsigned *write = nullptr);

// Replies taken since the start of the run (any reply, a round's or not).
unsigned long replies_taken();

} // namespace graphics
