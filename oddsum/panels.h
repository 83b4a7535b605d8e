// The graphics section of a pass: both wave panels drawn and timed.
#pragma once

// Opens the graphics screen, draws and times the upper panel (wave_sum_lib)
// and the lower panel (wave_sum_387), waits for a key and closes the screen.
// Sets max_x, lib_time and fast_time. When the graphics screen cannot be
// opened, writes the failure report, waits for a key and ends with status 1.
void draw_panels();
