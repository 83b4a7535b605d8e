// ODDSUM's two timed panels on one answering pseudo-terminal, run on it
// directly and inside a tmux whose client is that same terminal, pass by
// pass in turn: what tmux between the program and the terminal costs the
// timings while a long drawing is shown.
#pragma once

#include <string>
#include <vector>

// The two times ODDSUM reports for one pass, in seconds.
struct panel_times {
    double library = 0; // the runtime library's panel
    double fsin = 0;    // the co-processor's panel
};

struct tmux_panels_timing {
    bool ran = false;
    std::string how; // what went wrong when !ran
    int order = 0;
    std::vector<panel_times> outside, inside;
    // CPU seconds (user and system) over the inside passes, from the key
    // that starts the drawing to the report: the tmux server's, and
    // ODDSUM's own (all its threads).
    std::vector<double> server_cpu, program_cpu;
    // The same for ODDSUM over the outside passes.
    std::vector<double> program_cpu_outside;
    // ODDSUM's main thread alone, which draws and times the panels.
    std::vector<double> main_cpu, main_cpu_outside;
    // Bytes the terminal received during the inside and outside passes' drawing.
    std::vector<double> bytes_inside, bytes_outside;
};

// `passes` passes each way at `order`, outside and inside in turn, ODDSUM
// at `oddsum`, the terminal answering as a kitty terminal of 100 x 40 cells
// of 10 x 20 pixels.
tmux_panels_timing time_panels_in_tmux(const std::string &oddsum, int passes, int order);
