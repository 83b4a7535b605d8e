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

// How long the rest of a key sequence may take to arrive: a keyboard's
// sequence comes whole, at once.
constexpr int sequence_wait_ms = 50;

// While a reply is awaited, how long bytes that may begin one or be a key
// (a lone ESC) are held for its rest: a slow link delivers a reply in
// pieces with gaps far longer than a key sequence's.
constexpr int reply_piece_wait_ms = 2000;

// How long bytes that only a reply has are held for its rest, from their
// first byte, while a reply is owed (awaited or overdue); then they are
// dropped.
constexpr int reply_rest_wait_ms = 5000;

// How long after a reply's possible start was given as a key (Esc) the
// bytes that come next are still read as its rest.
constexpr int given_start_memory_ms = 5000;

// The incomplete bytes at the start of the input: when they began to be
// held (-1: none are), and until when they are held as a reply's start
// where they could also be a key (decided as they came).
long long held_since_ms = -1;
long long held_as_reply_until_ms = -1;

// When the key decoder last gave a reply's possible start as a key (-1:
// it remembers none).
long long start_given_ms = -1;

// When bytes were last read from the terminal: a reply still arriving in
// pieces is not over.
long long bytes_read_ms = -1;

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

// Once everything complete is decoded: the incomplete bytes left, if new,
// begin to be held now; as a reply's start, where they could also be a
// key, only while a reply is awaited.
void begin_hold() {
    if (held_since_ms >= 0 || !decoder().pending()) return;
    held_since_ms = monotonic_ms();
    held_as_reply_until_ms = replies_hold_until(held_since_ms, reply_piece_wait_ms);
}

// Until when the input waits for the rest of the incomplete bytes held, of
// this kind.
long long hold_end(key_decoder::pending_kind kind) {
    switch (kind) {
    case key_decoder::pending_kind::reply:
    case key_decoder::pending_kind::reply_or_cut_key:
        // Only a reply goes on so (or a key cut off): while one is owed, its
        // rest may come late; with none owed, it is a reply broken off once
        // no more of it comes for a key's wait. A long one comes in many
        // reads, and how long they take together depends on how fast this
        // program reads, not on the terminal.
        if (replies_owed()) return held_since_ms + reply_rest_wait_ms;
        return std::max(held_since_ms, bytes_read_ms) + sequence_wait_ms;
    case key_decoder::pending_kind::key_or_reply:
        if (held_as_reply_until_ms > held_since_ms) return held_as_reply_until_ms;
        return held_since_ms + sequence_wait_ms;
    default:
        return held_since_ms + sequence_wait_ms;
    }
}

// Whether incomplete bytes of this kind, held now, could be a key or a
// reply's start and have waited longer than a key's rest takes, as a
// reply's.
bool held_long(key_decoder::pending_kind kind) {
    return kind == key_decoder::pending_kind::key_or_reply &&
           held_as_reply_until_ms > held_since_ms &&
           monotonic_ms() > held_since_ms + sequence_wait_ms;
}

// After the short wait gave keys: a reply's possible start given as one is
// remembered while a reply is owed, for its rest to come.
void note_start_given() {
    key_decoder &d = decoder();
    if (d.reply_start_given() && replies_owed()) {
        start_given_ms = monotonic_ms();
        return;
    }
    d.forget_reply_start();
    start_given_ms = -1;
}

// Bytes read from the terminal into the decoder; a start given as a key
// too long ago is forgotten first.
void take_in(const char *bytes, std::size_t n) {
    key_decoder &d = decoder();
    if (start_given_ms >= 0 && monotonic_ms() > start_given_ms + given_start_memory_ms) {
        d.forget_reply_start();
        start_given_ms = -1;
    }
    d.feed(bytes, n);
    bytes_read_ms = monotonic_ms();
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
    if (n > 0) take_in(bytes, static_cast<std::size_t>(n));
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
        // a reply's may take longer. Bytes that only a reply has wait long
        // for their rest; a lone ESC (or ESC [), which can also be the Esc
        // key (Alt+[), waits long only while a reply is awaited, so that on
        // a terminal that never answers Esc is a key at once, and a key
        // typed after it is a key of its own.
        begin_hold();
        const key_decoder::pending_kind held_kind = d.incomplete_kind();
        const long long left = hold_end(held_kind) - monotonic_ms();
        const std::size_t held = d.pending_bytes().size();
        // Bytes already here are read even when the wait is over: they may
        // have come in time while this program was busy, and a reply or a
        // key typed at once is never cut by our own slowness. Not after a
        // lone ESC (or ESC [) with its wait over: that is the Esc key (Alt+[),
        // and a key typed after it, while we were busy, a key of its own.
        const bool read_late = held_kind != key_decoder::pending_kind::key_or_reply;
        const long n = left > 0 || read_late ? fill(static_cast<int>(std::max(0LL, left))) : 0;
        if (n > 0) {
            // Bytes after a lone ESC (or ESC [) held as a reply's start: a
            // reply's rest, or a key typed after the Esc key (Alt+[), which
            // is given at once, the key after it a key of its own.
            if (held_long(held_kind) && d.give_held_key(codes, held) && codes.size() > before) {
                held_since_ms = -1;
                return true;
            }
            continue;
        }
        held_since_ms = -1;
        bool given = false;
        while (d.pending() && !given)
            given = d.next(codes, true) && codes.size() > before;
        note_start_given();
        if (given) return true;
        if (n < 0) return fail_at_end();
    }
}

bool replies_await(long long deadline_ms) {
    key_decoder &d = decoder();
    for (;;) {
        // Everything complete is decoded: keys are kept, replies counted.
        std::vector<uint8_t> codes;
        while (d.next(codes, false)) {
            held_since_ms = -1; // what is pending now begins afresh
            if (!codes.empty()) typed_keys.push_back(codes);
            codes.clear();
        }
        // What is left incomplete is held from now on, as a reply's start
        // while this wait's reply is due: its rest may come after the
        // deadline, at the key wait.
        begin_hold();
        if (replies_outstanding() == 0) return true;
        const long long left = deadline_ms - monotonic_ms();
        if (left <= 0 || input_ended) return false;
        // An incomplete sequence stays in the decoder until its rest comes.
        char bytes[512];
        const long n = terminal_read(bytes, sizeof bytes, static_cast<int>(left));
        if (n < 0) return false; // the end of input shows at the next read
        if (n > 0) take_in(bytes, static_cast<std::size_t>(n));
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
