// The console's input: bytes from standard input, shared by number lines and
// keys (typed-ahead bytes wait in the key decoder), and the wait hook called
// before the console blocks.
#include "services/input_source.h"
#include "services/console.h"
#include "services/error_stop.h"
#include "services/key_decoder.h"
#include "services/output_buffer.h"
#include "services/terminal.h"
#include "services/terminal_replies.h"
#include "services/terminal_sequences.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace services {

namespace {

// How long the rest of a key sequence may take to arrive; a lone ESC is the
// Esc key after this.
constexpr int sequence_wait_ms = 50;

// While replies to terminal queries are outstanding, how long an incomplete
// reply may wait for its rest: a slow link delivers a reply in pieces with
// gaps far longer than a key sequence's.
constexpr int reply_piece_wait_ms = 2000;

// When the incomplete sequence at the start of the input began to be held
// as a reply's for its rest (-1: none is held so; a key's rest is waited
// for sequence_wait_ms only).
long long held_since_ms = -1;

// A line from a pipe longer than this keeps only its start.
constexpr std::size_t max_piped_line = 4096;

wait_hook hook = nullptr;       // called before blocking, after the flush
repaint_hook repaint = nullptr; // shows the graphics screen whole again
bool input_ended = false;       // end of input seen: no read blocks again

// After a stop or a resize: the graphics screen is shown whole again by its
// hook; without one (or with the graphics screen closed) a stop and fg leave
// the shell's lines on the screen, so the line being typed or prompted is
// written again where the cursor now is.
void answer_terminal_events() {
    const int events = terminal_take_events();
    if (events == 0) return;
    if (repaint != nullptr && repaint()) return;
    if ((events & terminal_resumed) != 0) {
        const std::string_view text = output_current_line();
        write_bytes(seq::blank_line, sizeof seq::blank_line - 1);
        write_bytes(text.data(), text.size());
    }
    flush_output();
}

key_decoder &decoder() {
    static key_decoder d = [] {
        key_decoder made(stdin_is_terminal() ? std::getenv("TERM") : nullptr);
        made.set_reply_sink(reply_arrived);
        return made;
    }();
    return d;
}

// Keys decoded while the input was read for replies, in the order typed: one
// or two codes each.
std::deque<std::vector<uint8_t>> typed_keys;

// Reads more bytes into the decoder. timeout_ms -1 blocks, after the output
// is flushed and the wait hook has run. Gives the byte count, 0 on timeout,
// -1 at the end of input. With `for_keys`, a key that the hook or a repaint
// took in while it awaited the terminal's replies (typed_keys) ends the wait
// at once (0): the caller takes it. So do bytes it left undecoded (an Esc
// typed right after the terminal's answer): time decides what they are, not
// the next key.
long fill(int timeout_ms, bool for_keys = false) {
    char bytes[512];
    long n = terminal_read(bytes, sizeof bytes, 0);
    if (n == 0 && timeout_ms != 0) {
        if (timeout_ms < 0) {
            flush_output();
            if (hook != nullptr) {
                hook();
                flush_output();
            }
            answer_terminal_events();
            if (for_keys && (!typed_keys.empty() || decoder().pending())) return 0;
        }
        n = terminal_read(bytes, sizeof bytes, timeout_ms);
        // 0 also when woken by a stop's end or a resize: the caller comes
        // back here, and the events are answered before the next wait.
    }
    if (n > 0) decoder().feed(bytes, static_cast<std::size_t>(n));
    return n;
}

bool fail_at_end() {
    input_ended = true;
    set_io_result(err_input_ended);
    return false;
}

} // namespace

void set_wait_hook(wait_hook h) {
    hook = h;
}

void set_repaint_hook(repaint_hook h) {
    repaint = h;
}

bool input_end_here() {
    return fail_at_end();
}

bool input_next_key(std::vector<uint8_t> &codes) {
    if (input_ended) return fail_at_end();
    key_decoder &d = decoder();
    const std::size_t before = codes.size();
    for (;;) {
        if (!typed_keys.empty()) {
            codes.insert(codes.end(), typed_keys.front().begin(), typed_keys.front().end());
            typed_keys.pop_front();
            return true;
        }
        if (d.next(codes, false)) {
            held_since_ms = -1; // what is pending now begins afresh
            if (codes.size() > before) return true;
            continue; // consumed something that is no key
        }
        if (!d.pending()) {
            if (fill(-1, true) < 0) return fail_at_end();
            continue;
        }
        // An incomplete sequence: a key's rest comes at once or not at all;
        // a reply's may take longer while replies are outstanding. One cut
        // right after its ESC (or ESC [) could also be the Esc key (or
        // Alt+[): it is held so only when it came while a reply was not
        // overdue, and then counts as the key once no rest came in this
        // time. Once the replies are overdue (a terminal that never
        // answers), Esc is the key after the short wait, and a key typed
        // after it is a key of its own. Held no longer than this from its
        // first byte, however its pieces come.
        const bool reply = (d.reply_incomplete() && replies_outstanding() > 0) ||
                           (d.reply_may_start() && replies_outstanding() > 0 &&
                            (held_since_ms >= 0 || replies_not_overdue()));
        int wait_ms = sequence_wait_ms;
        if (reply) {
            const long long now = monotonic_ms();
            if (held_since_ms < 0) held_since_ms = now;
            wait_ms = static_cast<int>(std::max(0LL, held_since_ms + reply_piece_wait_ms - now));
        }
        long n = wait_ms > 0 ? fill(wait_ms) : 0;
        if (n > 0) continue;
        held_since_ms = -1;
        while (d.pending()) {
            if (d.next(codes, true) && codes.size() > before) return true;
        }
        if (n < 0) return fail_at_end();
    }
}

bool replies_await(long long deadline_ms) {
    key_decoder &d = decoder();
    bool read_here = false; // bytes were read by this wait
    for (;;) {
        // Everything complete is decoded: keys are kept, replies counted.
        std::vector<uint8_t> codes;
        while (d.next(codes, false)) {
            held_since_ms = -1; // what is pending now begins afresh
            if (!codes.empty()) typed_keys.push_back(codes);
            codes.clear();
        }
        // A reply cut after its ESC (or ESC [) that came while its reply
        // was not overdue stays held as a reply's start when the wait ends
        // at the deadline: its rest may still come.
        if (read_here && held_since_ms < 0 && d.reply_may_start() && replies_not_overdue())
            held_since_ms = monotonic_ms();
        if (replies_outstanding() == 0) return true;
        const long long left = deadline_ms - monotonic_ms();
        if (left <= 0 || input_ended) return false;
        // An incomplete sequence stays in the decoder until its rest comes.
        char bytes[512];
        const long n = terminal_read(bytes, sizeof bytes, static_cast<int>(left));
        if (n < 0) return false; // the end of input shows at the next read
        if (n > 0) d.feed(bytes, static_cast<std::size_t>(n));
        read_here = read_here || n > 0;
    }
}

bool input_next_line(std::string &line) {
    if (input_ended) return fail_at_end();
    key_decoder &d = decoder();
    line.clear();
    bool got_bytes = false;
    for (;;) {
        std::string_view bytes = d.pending_bytes();
        std::size_t end = bytes.find('\n');
        std::size_t length = end == std::string_view::npos ? bytes.size() : end;
        if (line.size() < max_piped_line)
            line.append(bytes.substr(0, std::min(length, max_piped_line - line.size())));
        got_bytes = got_bytes || !bytes.empty();
        if (end != std::string_view::npos) {
            d.consume(end + 1);
            return true;
        }
        d.consume(bytes.size());
        if (fill(-1) < 0) {
            // The last line may lack its line feed.
            if (got_bytes) return true;
            return fail_at_end();
        }
    }
}

} // namespace services
