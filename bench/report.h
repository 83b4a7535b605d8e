// The summary of a run: tables of the figures with their ratios and goals,
// the machine, and what the machine code shows. Printed on standard output
// and written to docs/PERFORMANCE.md.
#pragma once

#include <string>
#include <vector>

#include "bench/machine_code.h"
#include "bench/process_timing.h"
#include "bench/showing_rounds.h"
#include "bench/tmux_panels.h"

// What run-benchmarks measured besides the Google Benchmark figures.
struct outside_figures {
    program_against_loops sinbench; // SINBENCH, exec to exit, against its bare loops
    detection_timing tmux;
    detection_timing silent;
    detection_timing slow_link; // a sixel terminal whose replies take 900 ms
    disassembly coprocessor_run, library_run, wave_sum_387, wave_sum_lib;
    disassembly draw_curve, lineto; // ODDSUM's timed column loop and its drawing call
    // The benchmarks' own loops: each must still hold its sine.
    disassembly bench_x_sin, bench_s_sin, bench_library_sine, bare_fsin, bare_sinl;
    std::vector<showing_case_times> showing; // one panel with and without the showing
    tmux_panels_timing tmux_panels;          // ODDSUM's panels inside tmux and outside it
};

// The tables alone (for the terminal); with `full`, the whole document:
// machine, date, command, tables and the machine-code excerpts.
std::string report(const outside_figures &outside, bool full);

// The section of ODDSUM's panels inside tmux and outside it alone.
std::string tmux_panels_report(const outside_figures &outside);

// The document `doc` with its machine-code section (from "### Machine code"
// to the end) made anew from `outside`'s disassemblies, saying that it was
// listed apart from the figures above it, and when.
std::string with_machine_code_of_this_build(const std::string &doc, const outside_figures &outside);
