#include "bench/results.h"

#include <iostream>

std::map<std::string, figure> figures;

namespace {

// The counters of the "max" aggregates, by benchmark name.
std::map<std::string, std::map<std::string, double>> maxima;

} // namespace

collecting_reporter::collecting_reporter() : ConsoleReporter(OO_Tabular) {
    SetOutputStream(&std::cerr);
    SetErrorStream(&std::cerr);
}

void collecting_reporter::ReportRuns(const std::vector<Run> &runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        if (run.error_occurred) continue;
        // With repetitions only the fastest counts; without, the one run.
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        // The name without the repetitions and other options.
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        if (aggregate && run.aggregate_name == "max") {
            for (const auto &[key, counter] : run.counters)
                maxima[name]["max_" + key] = counter.value;
            continue;
        }
        if (aggregate && run.aggregate_name != "min") continue;
        figure f;
        const double iterations = run.iterations > 0 ? static_cast<double>(run.iterations) : 1;
        // Times come per iteration in the run's time unit; keep nanoseconds.
        const double to_ns = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        f.cpu_ns = run.GetAdjustedCPUTime() * to_ns;
        f.real_ns = run.GetAdjustedRealTime() * to_ns;
        f.iterations = static_cast<long long>(iterations);
        for (const auto &[key, counter] : run.counters)
            f.counters[key] = counter.value;
        figures[name] = f;
    }
    for (const auto &[name, counters] : maxima)
        for (const auto &[key, value] : counters)
            figures[name].counters[key] = value;
}

const figure &figure_of(const std::string &name) {
    static const figure none;
    const auto it = figures.find(name);
    return it == figures.end() ? none : it->second;
}
