// SINBENCH's two runs reduced to the bare minimum, to compare the whole
// program against: 300000 calls of the C library's sinl and 300000 FSIN
// instructions, each result stored. No counter in memory, no output.
#pragma once

#include <cstdint>

constexpr int32_t bare_count = 300000;

void bare_sinl_loop();
void bare_fsin_loop();
