// Replies to terminal queries as the console's input sees them. Another
// layer writes queries that end with DA1 (which every terminal answers) and
// says so here; the console's input then takes every reply that arrives,
// whenever it arrives, to that layer's handler and never as keys, holds an
// incomplete reply until its rest comes (a lone ESC, which may also be the
// Esc key, only while a reply is awaited, and only until the next byte
// shows what it is), and an ending waits for the
// outstanding replies so that none reaches the shell.
#pragma once

#include <string_view>

#include "services/monotonic_clock.h" // the deadlines here are its milliseconds
#include "services/terminal_sequences.h"

namespace services {

// The one recogniser of a DA1 reply, CSI ? parameters (digits and
// semicolons) c, with CSI as ESC [ or the 8-bit 0x9b. It reads bytes one at
// a time, as they are read from the terminal, and says where a reply ends;
// no allocation, no call: async-signal-safe.
class da1_scanner {
  public:
    // A scanner that begins at the start of a sequence; or, with `in_reply`,
    // inside a reply's parameters (the first bytes read may be the rest of a
    // reply whose start was taken before).
    constexpr explicit da1_scanner(bool in_reply = false) : state_(in_reply ? params : idle) {}
    // True when `c` ends a DA1 reply.
    constexpr bool feed(char c) {
        if (c == seq::esc) {
            state_ = escape;
        } else if (c == seq::csi_8bit) {
            state_ = csi;
        } else if (state_ == escape) {
            state_ = c == '[' ? csi : idle;
        } else if (state_ == csi) {
            state_ = c == '?' ? params : idle;
        } else if (state_ == params) {
            if (c == 'c') {
                state_ = idle;
                return true;
            }
            if ((c < '0' || c > '9') && c != ';') state_ = idle;
        }
        return false;
    }
    // Between sequences: the last byte began none and ended none.
    constexpr bool idle_now() const { return state_ == idle; }

  private:
    enum state_t : unsigned char { idle, escape, csi, params };
    state_t state_;
};

// True when `reply` is one whole DA1 reply and nothing else.
constexpr bool is_da1_reply(std::string_view reply) {
    da1_scanner scan;
    for (std::size_t i = 0; i < reply.size(); ++i) {
        if (scan.feed(reply[i])) return i + 1 == reply.size();
        if (scan.idle_now()) return false;
    }
    return false;
}

// Receives each reply as one whole sequence (CSI ..., or a DCS, APC, OSC
// string), in the order they arrive.
using reply_handler = void (*)(std::string_view reply);
void set_reply_handler(reply_handler handler);

// A write of queries ending with DA1 went out: one more DA1 reply is
// outstanding, due until due_ms (monotonic).
void replies_expect(long long due_ms);

// DA1 replies still to come (they may never come).
int replies_outstanding();

// A DA1 reply asked for in this run has not come, also one given up as
// overdue: what comes may still be its pieces.
bool replies_owed();

// Until when (monotonic ms) bytes that come now and could be a key or a
// reply's start (a lone ESC: the Esc key, or a reply cut after its ESC) are
// held as a reply's, at most `wait_ms` from now: while a DA1 reply owed is
// due, the whole wait; once it is overdue, not longer than a few seconds
// after its due time (a slow link's late reply), and on a terminal that has
// not answered in this run only within those seconds after the run's first
// due time: after them with nothing it counts as one that never answers.
// Now or earlier: no reply is awaited (none is owed, or the terminal never
// answers), so what could be a key is a key.
long long replies_hold_until(long long now, int wait_ms);

// Called by the console's input for every reply it takes out of the input:
// counts a DA1 reply as arrived and hands the reply on.
void reply_arrived(std::string_view reply);

// For an ending that can wait (Q, a run-time error, Ctrl-C): reads and drops
// input until the outstanding DA1 replies have come or their due time has
// passed, so that no reply arrives after the terminal is given back. A
// bounded poll and read loop: async-signal-safe.
void terminal_drain_replies();

} // namespace services
