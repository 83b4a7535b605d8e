// Decoding of the bytes a terminal sends for keys into PC key codes: a key
// with a character gives its code, a key without one gives 0 and then its
// scan code. The table is built from terminfo for the terminal in use plus
// xterm's modified forms (CSI 1;N P, CSI n;N ~).
//
// Every key gives codes, so that "press any key" answers any key. A key that
// has no PC code gives 0 and then no_pc_scan, 0: a character outside code
// page 437 (the euro sign, a CJK character), bytes that are no UTF-8
// character, a control sequence that is not in the table (a key the table
// does not know, such as F13 or a keypad key in application mode; consumed
// whole), one cut off or broken off by another byte, and Alt with a
// character that has no PC scan code.
// Replies to terminal queries are no keys: they are consumed whole and give
// nothing (DCS, APC, OSC, PM and SOS strings; control sequences with a
// private marker, such as DA1 "ESC [ ? ... c"; and those ending in "t",
// "n", "R" or "$ y"). The 8-bit introducers (CSI 0x9B, DCS 0x90, APC 0x9F,
// OSC 0x9D, PM 0x9E, SOS 0x98) are read as their 7-bit forms; no key sends
// them. A string ends with ST or BEL; ESC with anything but "\" breaks it
// off (that ESC starts what comes next), so do CAN and SUB, and a key that
// is a control character (Enter, Tab, Backspace, Ctrl+letter), which then
// counts as the key: a broken reply never swallows what follows it. A
// control sequence cut off where only a reply goes on so is dropped, not
// typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

// The second code of a key without a PC code, after 0. No PC key has scan
// code 0, and line input ignores code 0, so such a key is never typed.
inline constexpr uint8_t no_pc_scan = 0;

class key_decoder {
  public:
    // Builds the table: xterm's and VT100's forms always, plus what terminfo
    // names for `term` (nullptr or "" for none).
    explicit key_decoder(const char *term = nullptr);

    // Receives each reply to a terminal query (a control sequence that is no
    // key, a DCS, APC or OSC string) as it is consumed; none by default.
    using reply_sink = std::function<void(std::string_view reply)>;
    void set_reply_sink(reply_sink sink) { reply_sink_ = std::move(sink); }

    // What the pending bytes can still become, once next() has taken all it
    // can without waiting. Keys come whole from a keyboard, replies in pieces
    // over a slow link; a reply has shapes no key has.
    enum class pending_kind {
        none,             // nothing pending that waits for more
        key,              // only a key's rest can follow (ESC O, a UTF-8 character cut short)
        key_or_reply,     // a key's start or a reply's: ESC alone, ESC and [, P, _, ], ^ or X
                          // (also the Esc key and Alt with a key, told apart only by time)
        reply_or_cut_key, // a control sequence with parameters that a key in the table
                          // begins the same way (CSI 4;): a keyboard sends its keys whole,
                          // so a reply's start, unless a key was cut off
        reply,            // only a reply's: a control sequence with a private marker (CSI ?,
                          // CSI >) or parameters that no key has (CSI 4;480), a DCS, APC,
                          // OSC, PM or SOS string with content, an 8-bit introducer; or the
                          // rest of a reply whose start was given as a key (below)
    };
    pending_kind incomplete_kind() const;

    // Bytes that could begin a reply but were given as a key once no more
    // came in time (Esc, Alt+[, a cut-off control sequence), or dropped as a
    // reply's start cut off (CSI ?, CSI 4;480): the bytes that
    // come next are read first as that reply's rest. If the start and they
    // form a reply (or only a reply's start), they are taken as one, the
    // start put back, and give no key; otherwise they are decoded as keys.
    // The caller forgets the start once its rest can no longer come.
    bool reply_start_given() const { return !given_start_.empty(); }
    void forget_reply_start() { given_start_.clear(); }

    // The first `held` pending bytes came alone and waited longer than a
    // key's rest takes, as a reply's possible start (ESC, ESC [). When they
    // and the bytes after them make a key (ESC and q: Alt+Q), they were a
    // key of their own: that key is given, as cut off there (Esc, Alt+[),
    // and the bytes after it are left to be decoded on their own; true.
    // False, with nothing changed, when they make a reply, may still become
    // one, or a reply's start given as a key is remembered.
    bool give_held_key(std::vector<uint8_t> &codes, std::size_t held);

    // Appends bytes as they arrive from the terminal.
    void feed(const char *data, std::size_t size);

    // Takes the next decoded key: its one or two codes are appended to
    // `codes`. Returns false when the pending bytes are an incomplete sequence
    // (or there are none); `at_timeout` true says no more bytes came in time,
    // so a lone ESC is the Esc key and a cut-off sequence ends there. Returns
    // true when bytes were consumed: a terminal's reply appends no code.
    bool next(std::vector<uint8_t> &codes, bool at_timeout);

    // True when bytes are pending.
    bool pending() const { return !buffer_.empty(); }

    // The undecoded bytes, for reading lines from a pipe, and dropping the
    // first n of them once taken.
    std::string_view pending_bytes() const { return buffer_; }
    void consume(std::size_t n) { buffer_.erase(0, n); }

  private:
    struct entry {
        std::string seq; // bytes the terminal sends
        uint8_t scan;    // scan code given after 0
    };
    std::vector<entry> table_; // known key sequences, xterm/VT100 and terminfo
    std::string buffer_;       // bytes received and not yet decoded
    reply_sink reply_sink_;
    bool take_reply(std::size_t n);  // consumes n bytes, a reply, giving no key
    bool take_string(std::size_t n); // take_reply for a DCS, APC, OSC, PM or SOS string
    // Consumes n bytes of a key and appends its codes (none: bytes that are
    // no key); true.
    bool give(std::vector<uint8_t> &codes, std::size_t n, std::initializer_list<uint8_t> given);
    // The stages of next(): a character (ASCII, control or UTF-8), a
    // sequence that starts with ESC, and a control sequence (ESC [ or ESC O
    // and at least one more byte).
    bool next_character(std::vector<uint8_t> &codes, bool at_timeout);
    bool next_escape(std::vector<uint8_t> &codes, bool at_timeout);
    bool next_control_sequence(std::vector<uint8_t> &codes, bool at_timeout);
    // next() without a given reply start, and with one: the bytes pending
    // read as that reply's rest where they can be.
    bool next_sequence(std::vector<uint8_t> &codes, bool at_timeout);
    bool next_after_given_start(std::vector<uint8_t> &codes, bool at_timeout);
    // Gives the key of bytes cut off by the wait for their rest (none for a
    // reply's start), remembering them when they could begin a reply.
    bool give_cut_off(std::vector<uint8_t> &codes, std::size_t n,
                      std::initializer_list<uint8_t> given);
    pending_kind kind_of(std::string_view bytes) const;
    bool after_cr_ = false;   // a CR was the last byte taken: an LF next is its line end
    bool eight_bit_ = false;  // the pending string began with an 8-bit introducer: 0x9C is ST
    std::string given_start_; // a reply's possible start given as a key; "" none
};

} // namespace services
