// The console's output buffer, as the other console files see it.
#pragma once

#include <cstddef>
#include <string_view>

namespace services {

// Writes all of [data, data + size) to the file descriptor, going on after
// partial writes and EINTR. False when the descriptor took fewer bytes (a full
// disk, /dev/full, a closed pipe). Async-signal-safe.
bool write_all(int fd, const char *data, std::size_t size);

// The console's output and a thread's writes (terminal_write_from_thread)
// take turns: whoever writes to standard output holds this lock. Signal
// handlers never take it.
void output_lock();
void output_unlock();

// Writes what is buffered and forgets it, ignoring failures. Only write(2):
// for the run-time error stop, which may run in a signal handler.
void output_flush_unchecked();

// The text written since the last line end, as it shows on the screen: the
// characters after the last escape sequence, Backspaces included. Empty when
// more than a few hundred bytes came since the line end.
std::string_view output_current_line();

} // namespace services
