// run-benchmarks: the Google Benchmark measurements, then the whole-process
// and terminal measurements and the machine code, then the summary on
// standard output and docs/PERFORMANCE.md. Benchmark flags (e.g.
// --benchmark_filter=REGEX) pass through; with a filter, or when the
// benchmarks are only listed, the document is not written, since it would
// lack figures. The measurements outside Google
// Benchmark (processes, terminals, machine code) take a few seconds and
// always run; the rounds of the showing take minutes and run with a filter
// only when it names them ("showing").
// With --machine-code, nothing is timed: the machine code of the programs
// as built now replaces the machine-code section of docs/PERFORMANCE.md
// (a changed build shows its own instructions and addresses there without
// a quarter of an hour of timing on an idle machine).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/report.h"
#include "bench/results.h"
#include "fpupack/fpupack.h"
#include "services/console.h"
#include "services/fpservices.h"

namespace {

// Passes each way of ODDSUM's panels inside tmux and outside it. One
// pass's ratio wanders by a few per cent either way from one process to
// the next (the same on both sides); the median of nine holds still
// within a per cent or so.
constexpr int tmux_panel_passes = 9;

bool has_flag(int argc, char **argv, const char *prefix) {
    for (int k = 1; k < argc; ++k)
        if (std::strncmp(argv[k], prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

// Whether --benchmark_filter=REGEX mentions `word`.
bool has_filter_for(int argc, char **argv, const char *word) {
    const char *prefix = "--benchmark_filter=";
    for (int k = 1; k < argc; ++k)
        if (std::strncmp(argv[k], prefix, std::strlen(prefix)) == 0 &&
            std::strstr(argv[k], word) != nullptr)
            return true;
    return false;
}

// The measured functions as the programs and this harness hold them.
void disassemble_all(outside_figures &outside) {
    const std::string self = "/proc/self/exe";
    const std::string bench_binary = [&] {
        char path[4096];
        const ssize_t n = readlink(self.c_str(), path, sizeof path - 1);
        return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
    }();
    outside.coprocessor_run = disassemble(SINBENCH_PATH, "coprocessor_run()");
    outside.library_run = disassemble(SINBENCH_PATH, "library_run()");
    outside.wave_sum_387 = disassemble(ODDSUM_PATH, "wave_sum_387(short, float)");
    outside.wave_sum_lib = disassemble(ODDSUM_PATH, "wave_sum_lib(short, float)");
    outside.draw_curve = disassemble(ODDSUM_PATH, "(anonymous namespace)::draw_curve(");
    outside.lineto = disassemble(ODDSUM_PATH, "graphics::lineto(short, short)");
    outside.bench_x_sin = disassemble(bench_binary, "(anonymous namespace)::x_sin_at_1_3(");
    outside.bench_s_sin = disassemble(bench_binary, "(anonymous namespace)::s_sin_at_1_3(");
    outside.bench_library_sine =
        disassemble(bench_binary, "(anonymous namespace)::library_sine_at_1_3(");
    outside.bare_fsin = disassemble(bench_binary, "bare_fsin_loop()");
    outside.bare_sinl = disassemble(bench_binary, "bare_sinl_loop()");
}

const std::string doc_path = std::string(SOURCE_DIR) + "/docs/PERFORMANCE.md";

int write_document(const std::string &text) {
    std::error_code ignored;
    std::filesystem::create_directories(std::string(SOURCE_DIR) + "/docs", ignored);
    std::ofstream doc(doc_path);
    doc << text;
    if (!doc) {
        std::cerr << "cannot write " << doc_path << "\n";
        return 1;
    }
    std::cout << "\nWritten: " << doc_path << "\n";
    return 0;
}

int machine_code_only() {
    outside_figures outside;
    disassemble_all(outside);
    std::ifstream in(doc_path);
    std::stringstream old;
    old << in.rdbuf();
    return write_document(with_machine_code_of_this_build(old.str(), outside));
}

} // namespace

// With --tmux-panels, only ODDSUM's panels inside tmux and outside it.
int tmux_panels_only() {
    outside_figures outside;
    std::cerr << "ODDSUM's panels inside tmux and outside it ...\n";
    outside.tmux_panels = time_panels_in_tmux(ODDSUM_PATH, tmux_panel_passes, 32765);
    std::cout << tmux_panels_report(outside) << std::flush;
    return outside.tmux_panels.ran ? 0 : 1;
}

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--machine-code") == 0) return machine_code_only();
    if (argc == 2 && std::strcmp(argv[1], "--tmux-panels") == 0) return tmux_panels_only();
    // The programs' own start-up: the x87 environment the sines run under.
    services::runtime_start();
    services::fp_start();
    fpupack::fpupack_init();
    if (!fpupack::is_387) fpupack::check_387();

    // Repetitions interleaved at random, so that a slow spell of the shared
    // machine does not fall on one benchmark only.
    std::vector<char *> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (!has_flag(argc, argv, "--benchmark_enable_random_interleaving"))
        args.push_back(interleave.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    const bool filtered = has_flag(argc, argv, "--benchmark_filter") ||
                          has_flag(argc, argv, "--benchmark_list_tests");

    collecting_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    outside_figures outside;
    // The showing is timed in rounds of its own, which take minutes: with a
    // filter, only when it names them.
    if (!filtered || has_filter_for(argc, argv, "showing"))
        outside.showing = time_showing_in_rounds(15, 7);
    if (!filtered || has_filter_for(argc, argv, "tmux_panels")) {
        std::cerr << "ODDSUM's panels inside tmux and outside it ...\n";
        outside.tmux_panels = time_panels_in_tmux(ODDSUM_PATH, tmux_panel_passes, 32765);
    }
    {
        std::cerr << "SINBENCH as a process, and its bare loops ...\n";
        outside.sinbench = time_program_against_bare_loops(SINBENCH_PATH, 25);
        std::cerr << "initgraph in tmux, on a silent terminal and over a 900 ms link ...\n";
        outside.tmux = time_detection_in_tmux(PROBE_PATH, 5);
        outside.silent = time_detection_on_pty(PROBE_PATH, 3, "", 0);
        outside.slow_link = time_detection_on_pty(PROBE_PATH, 3, "\x1b[?62;4;22c", 900);
    }
    disassemble_all(outside);

    std::cout << report(outside, false) << std::flush;
    if (filtered) {
        std::cerr << "A partial run: docs/PERFORMANCE.md left as it was.\n";
        return 0;
    }
    return write_document(report(outside, true));
}
