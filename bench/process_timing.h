// Measurements of whole processes and of real terminals, outside Google
// Benchmark: SINBENCH from exec to exit against its two bare loops, and
// initgraph's detection inside tmux and on a terminal that never answers.
#pragma once

#include <string>
#include <vector>

// Milliseconds of one run, by the wall clock and in CPU time (user and
// system) of the process or thread that did the work.
struct run_time {
    double wall_ms = 0;
    double cpu_ms = 0;
};

// Each of `runs` runs of the program (standard output to /dev/null),
// alternating with a run of the two bare loops in this process, so that a
// slow spell of the shared machine falls on both alike. Empty `program` when
// the program cannot be started or fails.
struct program_against_loops {
    std::vector<run_time> program;
    std::vector<run_time> loops;
};
program_against_loops time_program_against_bare_loops(const std::string &path, int runs);

struct detection_timing {
    bool ran = false;
    std::string how; // what went wrong when !ran
    int driver = 0;  // the driver initgraph found
    int width = 0, height = 0;
    std::vector<double> ms; // each initgraph
};

// initgraph-probe inside a detached tmux pane of cols x rows.
detection_timing time_detection_in_tmux(const std::string &probe, int count);

// initgraph-probe on a pseudo-terminal whose other end reads everything and
// answers each DA1 query with `reply` reply_delay_ms later (an empty reply:
// never; the pseudo-terminal then gives no pixel size either).
detection_timing time_detection_on_pty(const std::string &probe, int count,
                                       const std::string &reply, int reply_delay_ms);

// CPU time of the calling thread, in milliseconds.
double thread_cpu_ms();

double median(std::vector<double> values);
double median_wall(const std::vector<run_time> &runs);
double median_cpu(const std::vector<run_time> &runs);
