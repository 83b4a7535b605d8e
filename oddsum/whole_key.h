// One key as the keyboard gives it, for the program's key waits.
#pragma once

#include <cstdint>

// Waits for a key and returns its character code; for a key without one
// (the first code 0) the second code, which follows at once, is read too
// and returned. Each read is checked (a failed one stops the program).
uint8_t read_whole_key();
