/*
 * Has each benchmark repeated and reported as aggregates only, adding the smallest and largest
 * repetition to the statistics under the names min and max, with 0 for an empty set.
 */
#include "bench/repetitions.h"

#include <algorithm>
#include <vector>

namespace {

double smallest(const std::vector<double> &values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

} // namespace

double largest(const std::vector<double> &values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void repeated(benchmark::internal::Benchmark *b, int repetitions) {
    b->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", smallest)
        ->ComputeStatistics("max", largest);
}
