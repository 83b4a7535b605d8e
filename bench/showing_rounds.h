// A long drawing shows as it grows: one panel's column loop on a terminal
// driver whose bytes really are encoded and written (into a pipe that a
// thread empties), against the same loop on the off-screen adapter, which
// shows nothing.
//
// The effect looked for is a fraction of a percent, while the shared
// machine's speed drifts by several percent from one minute to the next.
// So the three ways of running a panel (off-screen, SIXEL, KITTY) are timed
// in rounds, back to back in a shuffled order, and each ratio is taken
// within its round: a slow spell falls on the three alike. The figures are
// the medians of the rounds' ratios.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/panel_loop.h"

// One panel, timed.
struct showing_time {
    bool ran = false;          // initgraph succeeded
    double cpu_ns = 0;         // CPU time of the measuring thread over the column loop
    double wall_ns = 0;        // wall-clock time over the column loop
    double final_ms = 0;       // from the last lineto to the final picture written
    long long images = 0;      // images written, the final one included
    double showing_cpu_ns = 0; // CPU time of the showing thread meanwhile
};

// The ways of running a panel, in this order in showing_case_times::ways.
// The last runs only on two processors at order 32765: the panel
// off-screen while another thread encodes 1920x1080 KITTY pictures without
// a pause, which tells how much a busy thread alongside slows the loop.
enum showing_way { way_off, way_sixel, way_kitty, way_busy_neighbour, showing_ways };

struct showing_case_times {
    int16_t order = 0;
    int width = 0, height = 0;
    bool one_processor = false; // pinned to one processor; the showing thread too
    panel_kind kind = panel_kind::library;
    // Round by round, each way's time: ways[w][r]; way_busy_neighbour
    // empty where it does not run.
    std::vector<showing_time> ways[showing_ways];
};

// Every case: orders 601 and 32765 at 640x480 and 1920x1080 on the
// processors the process has, order 32765 again pinned to one; both panels.
// A case of order 601 runs `short_rounds` rounds, one of order 32765
// `long_rounds`.
std::vector<showing_case_times> time_showing_in_rounds(int short_rounds, int long_rounds);
