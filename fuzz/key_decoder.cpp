// Key decoding of any bytes in any pieces: every call that says it consumed
// something did, every key gives one code or 0 and a scan code, and at the
// end (the short wait over) nothing is left pending.
#include <vector>

#include "fuzz/fuzz_check.h"
#include "services/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    fuzz::input_reader in{data, size};
    // The first byte says where the bytes are cut into pieces as they might
    // arrive from the terminal, whether the terminal's own table is used, and
    // whether the short wait runs out after each piece (so that what could
    // begin a reply is given as a key, and the next piece read as its rest).
    const uint8_t cut = in.byte();
    static services::key_decoder xterm_table("xterm"); // built once: terminfo is slow
    services::key_decoder decoder = (cut & 0x80) ? xterm_table : services::key_decoder(nullptr);
    const std::size_t piece = 1 + (cut & 0x3F);
    const bool wait_runs_out = (cut & 0x40) != 0;
    const char *bytes = reinterpret_cast<const char *>(in.data);
    std::vector<uint8_t> codes;

    auto take_keys = [&](bool at_timeout) {
        for (;;) {
            const std::size_t pending = decoder.pending_bytes().size();
            const std::size_t before = codes.size();
            if (!decoder.next(codes, at_timeout)) {
                FUZZ_CHECK(codes.size() == before);
                FUZZ_CHECK(decoder.pending_bytes().size() == pending);
                return;
            }
            FUZZ_CHECK(decoder.pending_bytes().size() < pending);
            const std::size_t got = codes.size() - before;
            FUZZ_CHECK(got <= 2);
            if (got == 2) FUZZ_CHECK(codes[before] == 0);
        }
    };
    for (std::size_t at = 0; at < in.size; at += piece) {
        // Without the short wait running out, what was left pending is held
        // as a reply's possible start, and the next piece tells what it was.
        const std::size_t held = decoder.pending_bytes().size();
        decoder.feed(bytes + at, std::min(piece, in.size - at));
        const std::size_t before = codes.size();
        if (!wait_runs_out && decoder.give_held_key(codes, held)) {
            FUZZ_CHECK(decoder.pending_bytes().size() == std::min(piece, in.size - at));
            FUZZ_CHECK(codes.size() - before <= 2);
        } else {
            FUZZ_CHECK(codes.size() == before);
        }
        take_keys(false);
        if (wait_runs_out) take_keys(true);
    }
    take_keys(true);
    FUZZ_CHECK(!decoder.pending());
    return 0;
}
