// Decoding of the bytes a terminal sends for keys into PC key codes: a key
// with a character gives its code, a key without one gives 0 and then its
// scan code. The table is built from terminfo for the terminal in use plus
// xterm's modified forms (CSI 1;N P, CSI n;N ~). A sequence that is not known
// is consumed whole and gives nothing; replies to terminal queries (DA1,
// CSI ... t, APC strings) are consumed whole too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class key_decoder {
  public:
    // Builds the table: xterm's and VT100's forms always, plus what terminfo
    // names for `term` (nullptr or "" for none).
    explicit key_decoder(const char *term = nullptr);

    // Receives each reply to a terminal query (a control sequence that is no
    // key, a DCS, APC or OSC string) as it is consumed; none by default.
    using reply_sink = void (*)(std::string_view reply);
    void set_reply_sink(reply_sink sink) { reply_sink_ = sink; }

    // True when the pending bytes begin a reply to a terminal query that is
    // not complete yet (CSI ?, or a DCS, APC or OSC string with content): no
    // key sends these.
    bool reply_incomplete() const;

    // Appends bytes as they arrive from the terminal.
    void feed(const char *data, std::size_t size);

    // Takes the next decoded key: its one or two codes are appended to
    // `codes`. Returns false when the pending bytes are an incomplete sequence
    // (or there are none); `at_timeout` true says no more bytes came in time,
    // so a lone ESC is the Esc key and a cut-off sequence is dropped. Returns
    // true when bytes were consumed: a sequence that gives nothing (an
    // unknown one, a query reply) appends no code.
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
    reply_sink reply_sink_ = nullptr;
    bool take_reply(std::size_t n); // consumes n bytes, a reply, giving no key
};

} // namespace rt
