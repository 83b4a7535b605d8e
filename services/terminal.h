// The terminal behind standard input and output: its saved settings, raw
// mode, the sequences that undo what the program switched on, and the one
// restore function that every way out calls. All restore paths are
// async-signal-safe and may run twice.
#pragma once

#include <cstddef>

namespace rt {

bool stdin_is_terminal();
bool stdout_is_terminal();

// Saves the settings of standard input (once) and switches it to
// non-canonical mode without echo, ISIG kept. Does nothing when standard
// input is not a terminal.
void terminal_enter_raw();

// True while raw mode is in force (entered and not restored).
bool terminal_in_raw_mode();

// The bytes written to standard output by terminal_restore before the
// settings are put back, e.g. leaving the alternate screen and showing the
// cursor. Copied into a fixed buffer (at most 256 bytes); an empty sequence
// clears it. Not for signal handlers.
void terminal_set_leave_sequence(const char *bytes, std::size_t size);

// Closes any half-written DCS/APC string (CAN, ST) if one may be open, writes
// the leave sequence, and puts the saved settings back with TCSAFLUSH.
// Async-signal-safe, idempotent.
void terminal_restore();

// Marks that a long escape string (sixel DCS, kitty APC) is being written, so
// that terminal_restore closes it first.
void terminal_mark_string_open(bool open);

// Writes a DCS/APC string (or any bytes) to standard output from a thread
// other than the main one, marked open while it is written, never mixed with
// the console's own output (they take turns). Once terminal_restore has
// begun, nothing more is written and it returns false; also false when
// standard output took fewer bytes. Not for signal handlers.
bool terminal_write_from_thread(const char *data, std::size_t size);

// The bytes that terminal_restore writes after closing a cut-off string, to
// end what the string belonged to: a kitty image goes in chunks, and a
// terminal left inside a chunked transfer waits for the rest, so a last empty
// chunk ends it. At most 64 bytes; none by default. Not for signal handlers.
void terminal_set_string_end(const char *bytes, std::size_t size);

// Around a stop by Ctrl+Z (SIGTSTP) and the continuation (SIGCONT): puts
// the saved settings back while stopped, raw mode again afterwards, when raw
// mode is in force. Async-signal-safe.
void terminal_suspend();
void terminal_resume();

// Reads available input bytes from standard input, waiting at most
// timeout_ms (-1: forever) for the first. Returns the count, 0 on timeout,
// -1 at end of input or error. Uses poll(), never O_NONBLOCK.
long terminal_read(char *buffer, std::size_t size, int timeout_ms);

} // namespace rt
