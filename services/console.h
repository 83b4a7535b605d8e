// Console services: text output through one buffer, number and key input,
// clearing the screen, ending the program. Every operation leaves its result
// in the I/O result (see check_io); a program calls check_io after each
// statement of console operations, which makes the run-time error stop when
// the operation failed.
#pragma once

#include <cstdint>
#include <string_view>

namespace services {

// Start of the run-time: the output buffer, the handlers of SIGINT, of every
// other signal that would end the program and of crashes, so that every way
// out restores the terminal; and of Ctrl+Z, SIGCONT and window resizes, so
// that a stop gives the shell a sound terminal and the screen comes back.
void runtime_start();

// Screen control takes over the text screen and keyboard: when standard input
// is a terminal it goes to non-canonical mode without echo (ISIG kept).
void console_start();

void write_text(std::string_view text);
void write_char(char c);
// Signed 32-bit value in decimal, unpadded.
void write_integer(int32_t v);
// Two decimals, halves away from zero, right-aligned in 8 columns.
void write_fixed(long double v);
// Ends the line ("\n") and makes all output so far visible.
void write_line();
// Makes the output visible without ending the line. On failure the buffer is
// discarded and the I/O result becomes 101; returns false then.
bool flush_output();

// One number from the input, then the rest of its line is discarded.
// read_integer gives the low 16 bits of a 32-bit value; read_real an extended.
int16_t read_integer();
long double read_real();

// Waits for a key without echo; typed-ahead keys come first. A key without a
// character code gives 0, and the next call gives its scan code at once.
uint8_t read_key();

// Blanks the screen (terminfo "clear") when standard output is a terminal.
void clear_screen();

// Flushes the output, restores the terminal and ends with this status.
[[noreturn]] void halt_program(int status);

// After a console statement: makes the run-time error stop when the last
// operation failed (100 input ended, 101 short write, 106 bad number).
void check_io();

// Raw bytes for the graphics layer, through the same buffer as the text.
void write_bytes(const char *data, std::size_t size);

// Called before the console blocks waiting for input, after pending text has
// been flushed: the graphics layer shows its frame here.
using wait_hook = void (*)();
void set_wait_hook(wait_hook hook);

// Called while the console waits for input, after a stop and continuation
// (the screen was left for the shell) or a resize of the window: the
// graphics layer shows its whole screen again and returns true, or returns
// false when its screen is not open (then the console writes the current
// line again after a stop).
using repaint_hook = bool (*)();
void set_repaint_hook(repaint_hook hook);

} // namespace services
