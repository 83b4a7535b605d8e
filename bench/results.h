// The figures of one run of the harness: what Google Benchmark measured, kept
// by name, plus the figures measured outside it (whole processes, initgraph).
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

struct figure {
    double cpu_ns = 0;  // CPU time of the measuring thread per iteration
    double real_ns = 0; // wall-clock time per iteration
    long long iterations = 0;
    std::map<std::string, double> counters;
};

// Shows the usual console table on standard error while it keeps every
// result, so that standard output stays free for the summary.
class collecting_reporter : public benchmark::ConsoleReporter {
  public:
    collecting_reporter();
    void ReportRuns(const std::vector<Run> &runs) override;
};

// Every figure of the run by benchmark name ("wave_sum_lib/601").
extern std::map<std::string, figure> figures;

// The figure of that name; a figure of zeros when it is missing (its
// benchmark was filtered out).
const figure &figure_of(const std::string &name);
