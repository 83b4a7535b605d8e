// Showing the frame on the terminal through the open driver.
#pragma once

#include <cstdint>

namespace graphics {

// Makes room for the copy of the frame that the showing encodes (the frame
// as last taken), for a terminal driver of that size, and sets what ends a
// transfer cut off by a signal. Throws std::bad_alloc.
void present_open(int16_t driver, int width, int height);

// Releases the copy and forgets the transfer's end.
void present_close();

// Sends what changed in the frame since it was last shown (nothing when
// nothing changed) and flushes the output. The showing thread is stopped
// meanwhile.
void present_changes();

// The console's wait hook: stops the showing thread, shows the frame before
// the console blocks for a key, and lets the next drawing start its half
// second anew.
void present_before_wait();

// One showing from the showing thread: takes what changed, encodes it and
// writes it with terminal_write_from_thread. False when the write failed.
bool present_from_thread();

} // namespace graphics
