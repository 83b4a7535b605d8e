// The terminal behind standard input and output: its saved settings, raw
// mode, the sequences that undo what the program switched on, and the one
// restore function that every way out calls. All restore paths are
// async-signal-safe and may run twice.
#pragma once

#include <cstddef>

namespace services {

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

// The bytes that terminal_resume writes to go back to what the leave
// sequence undid (e.g. entering the alternate screen again). At most 256
// bytes; an empty sequence clears it. Not for signal handlers.
void terminal_set_reenter_sequence(const char *bytes, std::size_t size);

// Around a stop (SIGTSTP) and the continuation (SIGCONT). terminal_suspend
// leaves the terminal the way an ending does (a cut-off string closed, the
// leave sequence written, the saved settings back) but keeps all of it for
// later. terminal_resume, in the foreground only, sets raw mode again,
// writes the re-enter sequence and asks for a repaint (terminal_take_events
// gives terminal_resumed). Both do nothing from the background.
// Async-signal-safe.
void terminal_suspend();
void terminal_resume();
bool terminal_suspended();

// What else a stop and a continuation do: `on_stop` runs in terminal_suspend
// after the leave sequence is written, raw mode still in force, and
// `on_continue` in terminal_resume before the re-enter sequence (e.g. a
// terminal option turned on for the program is put back while it is
// stopped, and turned on again). Both must be async-signal-safe; nullptr
// for none. Not for signal handlers.
void terminal_set_job_hooks(void (*on_stop)(), void (*on_continue)());

// A resize of the window (SIGWINCH): asks for a repaint (terminal_resized).
// Async-signal-safe.
void terminal_note_resize();

// What happened to the terminal since the last call, as a set of bits; the
// bits are cleared. terminal_events_pending only looks.
constexpr int terminal_resumed = 1; // continued after a stop: the screen was left
constexpr int terminal_resized = 2; // the window changed size
int terminal_take_events();
bool terminal_events_pending();

// Reads available input bytes from standard input, waiting at most
// timeout_ms (-1: forever) for the first. Returns the count, 0 on timeout,
// -1 at end of input or error. Uses poll(), never O_NONBLOCK. A wait
// forever also returns 0 when a signal brought terminal events (see
// terminal_take_events).
long terminal_read(char *buffer, std::size_t size, int timeout_ms);

} // namespace services
