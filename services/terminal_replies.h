// Replies to terminal queries as the console's input sees them. Another
// layer writes queries that end with DA1 (which every terminal answers) and
// says so here; the console's input then takes every reply that arrives,
// whenever it arrives, to that layer's handler and never as keys, holds an
// incomplete reply until its rest comes, and an ending waits for the
// outstanding replies so that none reaches the shell.
#pragma once

#include <string_view>

#include "services/monotonic_clock.h" // the deadlines here are its milliseconds

namespace services {

// Receives each reply as one whole sequence (CSI ..., or a DCS, APC, OSC
// string), in the order they arrive.
using reply_handler = void (*)(std::string_view reply);
void set_reply_handler(reply_handler handler);

// A write of queries ending with DA1 went out: one more DA1 reply is
// outstanding, due until due_ms (monotonic).
void replies_expect(long long due_ms);

// DA1 replies still to come (they may never come).
int replies_outstanding();

// A DA1 reply is still to come and not long overdue (a slow link's reply
// may come seconds after its due time; one from a terminal that never
// answers is no longer waited for, ten seconds after it was due).
bool replies_expected();

// Called by the console's input for every reply it takes out of the input:
// counts a DA1 reply as arrived and hands the reply on.
void reply_arrived(std::string_view reply);

// Reads the terminal until no DA1 reply is outstanding or the deadline
// (monotonic ms) passes. Keys typed meanwhile stay typed-ahead keys, in
// order; the replies go to the handler. True when none is outstanding.
bool replies_await(long long deadline_ms);

// For an ending that can wait (Q, a run-time error, Ctrl-C): reads and drops
// input until the outstanding DA1 replies have come or their due time has
// passed, so that no reply arrives after the terminal is given back. A
// bounded poll and read loop: async-signal-safe.
void terminal_drain_replies();

} // namespace services
