// The console's input side: one byte source for number lines and keys,
// decoded by one key decoder. The other console files read keys and lines
// through it; the layers above wait for their queries' replies through it
// (replies_await), which keeps the keys typed meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace services {

// The next key from standard input, its one or two codes appended to
// `codes`. Flushes the output and calls the wait hook before it blocks.
// False at the end of input (then the I/O result is 100 and every later call
// fails at once, without reading).
bool input_next_key(std::vector<uint8_t> &codes);

// The next line from standard input when it is not a terminal: the bytes up
// to the line feed (not included). False at the end of input with nothing
// read (then the I/O result is 100, as above).
bool input_next_line(std::string &line);

// Ends the input here, as its end would (Ctrl+D on an empty typed line):
// the I/O result is 100 and every later read fails at once. Gives false.
bool input_end_here();

// Reads the terminal until no DA1 reply is outstanding (terminal_replies.h)
// or the deadline (monotonic ms) passes. Keys typed meanwhile stay
// typed-ahead keys, in order; the replies go to the handler. True when none
// is outstanding.
bool replies_await(long long deadline_ms);

} // namespace services
