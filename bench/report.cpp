#include "bench/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "bench/results.h"
#include "graphics/drivers.h"
#include "graphics/graph.h"

namespace {

std::string fixed(double v, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// Nanoseconds, microseconds or milliseconds, whichever reads best.
std::string duration(double ns) {
    if (ns <= 0) return "n/a";
    if (ns < 1e4) return fixed(ns, 1) + " ns";
    if (ns < 1e7) return fixed(ns / 1e3, 1) + " µs";
    return fixed(ns / 1e6, 1) + " ms";
}

std::string ms(double v) {
    return fixed(v, v < 10 ? 2 : 1) + " ms";
}

std::string ratio(double a, double b) {
    return b > 0 && a > 0 ? fixed(a / b, 2) + " x" : "n/a";
}

std::string ratio4(double a, double b) {
    return b > 0 && a > 0 ? fixed(a / b, 4) + " x" : "n/a";
}

std::string percent(double v) {
    return (v >= 0 ? "+" : "") + fixed(v, 2) + " %";
}

std::string verdict(bool measured, bool met) {
    return !measured ? "not measured" : met ? "met" : "**missed**";
}

double cpu(const std::string &name) {
    return figure_of(name).cpu_ns;
}

double counter(const std::string &name, const std::string &key) {
    const auto &c = figure_of(name).counters;
    const auto it = c.find(key);
    return it == c.end() ? 0 : it->second;
}

struct table {
    std::vector<std::string> head;
    std::vector<std::vector<std::string>> rows;
};

std::string markdown(const table &t) {
    std::string out = "|";
    for (const auto &h : t.head)
        out += " " + h + " |";
    out += "\n|";
    for (std::size_t k = 0; k < t.head.size(); ++k)
        out += k == 0 ? "---|" : "---:|";
    out += "\n";
    for (const auto &row : t.rows) {
        out += "|";
        for (const auto &cell : row)
            out += " " + cell + " |";
        out += "\n";
    }
    return out;
}

std::string command_output(const char *command) {
    std::string out;
    if (FILE *p = popen(command, "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

std::string machine() {
    std::string model = command_output("lscpu | sed -n 's/^Model name: *//p' | head -n 1");
    if (model.empty()) model = "unknown processor";
    const std::string mhz = command_output("lscpu | sed -n 's/^CPU max MHz: *//p' | head -n 1");
    std::string out =
        model + ", " + std::to_string(std::thread::hardware_concurrency()) + " logical cores";
    if (!mhz.empty()) out += ", up to " + mhz + " MHz";
    out += "; " + command_output("uname -sr") + "; GCC " + __VERSION__;
    return out;
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M UTC", &utc);
    return buffer;
}

std::string sines_section() {
    table t{{"argument", "library sin (rt::sin)", "x_sin", "s_sin", "library / x_sin"}, {}};
    for (const auto &[label, suffix] :
         {std::pair{"1.3", "_at_1_3"}, std::pair{"0 to 25 x 601, 4096 values", "_over_range"}}) {
        const double lib = cpu(std::string("library_sine") + suffix);
        const double x = cpu(std::string("x_sin") + suffix);
        const double s = cpu(std::string("s_sin") + suffix);
        t.rows.push_back({label, duration(lib), duration(x), duration(s), ratio(lib, x)});
    }
    return "### 1. One sine call (CPU time per call)\n\n" + markdown(t);
}

std::string wave_sums_section() {
    table t{{"order", "sines per column", "wave_sum_lib", "wave_sum_387", "lib / 387"}, {}};
    for (const int order : {1, 601, 32765}) {
        const double lib = cpu("wave_sum_lib/" + std::to_string(order));
        const double fast = cpu("wave_sum_387/" + std::to_string(order));
        t.rows.push_back({std::to_string(order), std::to_string((order + 1) / 2), duration(lib),
                          duration(fast), ratio(lib, fast)});
    }
    return "### 2. The square-wave sum of one pixel column (CPU time per call)\n\n" + markdown(t);
}

const char *sizes[] = {"640x480", "1920x1080"};

std::string panels_section(std::string &status) {
    bool all_met = true, all_measured = true;
    table t{{"screen", "panel", "loop with lineto", "loop without", "lineto alone", "drawing share",
             "with - without", "goal < 1 %"},
            {}};
    for (const char *size : sizes)
        for (const char *panel : {"lib", "387"}) {
            const std::string tail = std::string("/") + panel + "/" + size;
            const double drawn = cpu("panel_drawn" + tail);
            const double bare = cpu("panel_not_drawn" + tail);
            const double lines = cpu("panel_lines_only" + tail);
            const bool measured = drawn > 0 && bare > 0 && lines > 0;
            const double share = measured ? 100.0 * lines / bare : 0;
            all_met = all_met && share < 1.0;
            all_measured = all_measured && measured;
            t.rows.push_back({size, panel, duration(drawn), duration(bare), duration(lines),
                              measured ? fixed(share, 3) + " %" : "n/a",
                              measured ? percent(100.0 * (drawn - bare) / bare) : "n/a",
                              verdict(measured, share < 1.0)});
        }
    status = verdict(all_measured, all_met);
    return "### 3. One panel's column loop at order 601, maximum x 25, off-screen adapter\n\n" +
           markdown(t) +
           "\nThe drawing share is the time of the panel's lineto calls alone (the same rows, "
           "replayed) over the loop without drawing; \"with - without\" is the difference of two "
           "separately measured loops and carries their noise.\n";
}

std::string drivers_section(std::string &status) {
    bool all_met = true, all_measured = true;
    table t{{"driver", "640x480", "bytes", "1920x1080", "bytes", "goal < 10 ms at 1920x1080"}, {}};
    for (const char *driver : {"SIXEL", "KITTY", "BRAILLE", "ASCII", "SIXEL-TMUX", "KITTY-TMUX"}) {
        const std::string small = std::string("encode/") + driver + "/640x480";
        const std::string big = std::string("encode/") + driver + "/1920x1080";
        const double big_ns = cpu(big);
        const bool met = big_ns > 0 && big_ns < 10e6;
        all_met = all_met && met;
        all_measured = all_measured && big_ns > 0;
        t.rows.push_back({driver, duration(cpu(small)), fixed(counter(small, "bytes"), 0),
                          duration(big_ns), fixed(counter(big, "bytes"), 0),
                          verdict(big_ns > 0, met)});
    }
    status = verdict(all_measured, all_met);
    return "### 4. Encoding a typical two-panel plot (order 601, maximum x 25), whole frame\n\n" +
           markdown(t) +
           "\nBRAILLE and ASCII encode the frame as text cells of 2 x 4 and 1 x 1 pixels, so "
           "their 1920x1080 rows stand for terminals of 960 x 270 and 1920 x 1080 cells. "
           "SIXEL-TMUX and KITTY-TMUX are the bytes that show the same image through tmux's "
           "passthrough: wrapped, every ESC doubled, kitty chunk by chunk, with the cursor "
           "moves for tmux (text rows of 20 pixels).\n";
}

std::string process_section(const outside_figures &o, std::string &status) {
    const auto &runs = o.sinbench;
    const double program_cpu = median_cpu(runs.program);
    const double loops_cpu = median_cpu(runs.loops);
    const double program_wall = median_wall(runs.program);
    const double loops_wall = median_wall(runs.loops);
    // Each program run is paired with the loops run right after it; the
    // median of the pairs' ratios is steadier than the ratio of the medians.
    std::vector<double> cpu_ratios, wall_ratios;
    for (std::size_t k = 0; k < runs.program.size() && k < runs.loops.size(); ++k)
        if (runs.loops[k].cpu_ms > 0 && runs.loops[k].wall_ms > 0) {
            cpu_ratios.push_back(runs.program[k].cpu_ms / runs.loops[k].cpu_ms);
            wall_ratios.push_back(runs.program[k].wall_ms / runs.loops[k].wall_ms);
        }
    const double cpu_ratio = median(cpu_ratios);
    const double wall_ratio = median(wall_ratios);
    const bool measured = program_cpu > 0 && loops_cpu > 0 && cpu_ratio > 0;
    const bool met = measured && cpu_ratio <= 1.10;
    status = verdict(measured, met);
    table t{{"what", "CPU time", "wall clock", "runs", "ratio (CPU)", "ratio (wall)",
             "goal within 10 % (CPU)"},
            {{"SINBENCH, exec to exit", ms(program_cpu), ms(program_wall),
              std::to_string(runs.program.size()), fixed(cpu_ratio, 2) + " x",
              fixed(wall_ratio, 2) + " x", verdict(measured, met)},
             {"bare loops: 300000 sinl + 300000 fsin, each stored", ms(loops_cpu), ms(loops_wall),
              std::to_string(runs.loops.size()), "1.00 x", "1.00 x", ""}}};
    return "### 5. SINBENCH as a whole process (medians; each run paired with a run of the bare "
           "loops)\n\n" +
           markdown(t) +
           "\nThe ratios are the medians of the pairs' ratios. The goal is judged on CPU time "
           "(user and system time of the process, of the "
           "measuring thread for the loops): the wall clock also counts the time other work on "
           "the shared machine takes the processor away.\n";
}

std::string detection_row(const detection_timing &d, double bound_ms, bool &met) {
    if (!d.ran) {
        met = false;
        return "not measured (" + d.how + ")";
    }
    double worst = 0;
    for (double v : d.ms)
        worst = v > worst ? v : worst;
    met = worst <= bound_ms;
    const graphics::driver_row *row = graphics::find_driver(static_cast<int16_t>(d.driver));
    const std::string driver = d.driver == 0    ? std::string("none")
                               : row != nullptr ? std::string(row->name)
                                                : std::to_string(d.driver);
    return driver + " " + std::to_string(d.width) + "x" + std::to_string(d.height) + " | " +
           ms(median(d.ms)) + " | " + ms(worst) + " | " + std::to_string(d.ms.size()) + " | " +
           "at most " + fixed(bound_ms, 0) + " ms: " + verdict(true, met);
}

// The first of a probe's runs, or the later ones.
detection_timing runs_of(const detection_timing &d, bool first) {
    detection_timing part = d;
    part.ms.clear();
    if (first && !d.ms.empty()) part.ms.push_back(d.ms.front());
    if (!first && d.ms.size() > 1) part.ms.assign(d.ms.begin() + 1, d.ms.end());
    part.ran = d.ran && !part.ms.empty();
    return part;
}

std::string detection_section(const outside_figures &o, std::string &status) {
    bool in_tmux = false, silent_first = false, silent_later = false, slow_first = false,
         slow_later = false;
    std::string out = "### 6. Graphics detection: initgraph (wall-clock time)\n\n"
                      "| terminal | adapter found | median | slowest | runs | goal |\n"
                      "|---|---|---:|---:|---:|---|\n";
    // tmux answers DA1 itself at once. A silent terminal costs the long
    // deadline (two seconds) once and the short one (300 ms) afterwards. A
    // terminal whose replies take 900 ms gets its pixels: the first opening
    // waits for two rounds (the terminal names itself before the kitty
    // query), later ones for one.
    out += "| tmux 120 x 40, answers at once | " + detection_row(o.tmux, 100, in_tmux) + " |\n";
    out += "| pseudo-terminal that never answers, first initgraph | " +
           detection_row(runs_of(o.silent, true), 2100, silent_first) + " |\n";
    out += "| pseudo-terminal that never answers, later ones | " +
           detection_row(runs_of(o.silent, false), 400, silent_later) + " |\n";
    out += "| sixel terminal answering 900 ms late, first initgraph | " +
           detection_row(runs_of(o.slow_link, true), 2 * 900 + 200, slow_first) + " |\n";
    out += "| sixel terminal answering 900 ms late, later ones | " +
           detection_row(runs_of(o.slow_link, false), 900 + 200, slow_later) + " |\n";
    const bool slow_sixel = o.slow_link.driver == graphics::driver_sixel;
    status =
        verdict(o.tmux.ran && o.silent.ran && o.slow_link.ran,
                in_tmux && silent_first && silent_later && slow_first && slow_later && slow_sixel);
    return out;
}

double real(const std::string &name) {
    return figure_of(name).real_ns;
}

// The goals of the showing, each "met", "**missed**" or "not measured".
struct showing_goals {
    std::string none_601, alongside, one_processor, final_picture, lib_387;
};

// One table of section 7: the panels of the given orders and screens, with
// the benchmark prefix "showing" (two processors) or "showing1cpu".
struct showing_table {
    table t;
    bool met_ratio = true, measured_ratio = true, met_none = true, measured_none = true,
         met_final = true, measured_final = true, met_lib_387 = true, measured_lib_387 = true;
    table q{{"order and screen", "lib / 387, not shown", "with SIXEL", "with KITTY"}, {}};
};

showing_table showing_panels(const std::string &prefix,
                             std::initializer_list<std::pair<int, const char *>> cases,
                             double ratio_goal, bool by_wall) {
    showing_table r;
    r.t = {{"order", "screen", "panel", "not shown (off-screen)", "SIXEL", "showings",
            "final picture", "KITTY", "showings", "final picture", "goal",
            "other clock: SIXEL, KITTY"},
           {}};
    for (const auto &[order, size] : cases) {
        double times[2][3] = {};
        for (int p = 0; p < 2; ++p) {
            const char *panel = p == 0 ? "lib" : "387";
            const std::string tail =
                std::string("/") + panel + "/" + std::to_string(order) + "/" + size;
            double (*const chosen)(const std::string &) = by_wall ? real : cpu;
            double (*const other)(const std::string &) = by_wall ? cpu : real;
            const double off = chosen(prefix + "/off" + tail);
            const double sixel = chosen(prefix + "/SIXEL" + tail);
            const double kitty = chosen(prefix + "/KITTY" + tail);
            const double other_off = other(prefix + "/off" + tail);
            const std::string other_ratios =
                other_off > 0 ? fixed(other(prefix + "/SIXEL" + tail) / other_off, 4) + ", " +
                                    fixed(other(prefix + "/KITTY" + tail) / other_off, 4)
                              : "n/a";
            times[p][0] = off;
            times[p][1] = sixel;
            times[p][2] = kitty;
            // The images less the final one, which the key wait sends.
            const double sixel_shows =
                std::max(0.0, counter(prefix + "/SIXEL" + tail, "showings") - 1);
            const double kitty_shows =
                std::max(0.0, counter(prefix + "/KITTY" + tail, "showings") - 1);
            const double sixel_final = counter(prefix + "/SIXEL" + tail, "max_final_ms");
            const double kitty_final = counter(prefix + "/KITTY" + tail, "max_final_ms");
            const bool measured = off > 0 && sixel > 0 && kitty > 0;
            std::string goal;
            if (order == 601) {
                const bool met = measured && sixel_shows == 0 && kitty_shows == 0;
                r.met_none = r.met_none && met;
                r.measured_none = r.measured_none && measured;
                goal = "no showing: " + verdict(measured, met);
            } else {
                const bool met = measured && sixel / off <= ratio_goal && kitty / off <= ratio_goal;
                r.met_ratio = r.met_ratio && met;
                r.measured_ratio = r.measured_ratio && measured;
                goal = "at most " + fixed(ratio_goal, 3) + ": " + verdict(measured, met);
            }
            if (std::string(size) == "1920x1080") {
                const bool met = measured && sixel_final < 50 && kitty_final < 50;
                r.met_final = r.met_final && met;
                r.measured_final = r.measured_final && measured;
            }
            const auto with = [&](double t) {
                return duration(t) + " (" + (measured ? fixed(t / off, 4) : "n/a") + ")";
            };
            r.t.rows.push_back({std::to_string(order), size, panel, duration(off), with(sixel),
                                fixed(sixel_shows, 0), ms(sixel_final), with(kitty),
                                fixed(kitty_shows, 0), ms(kitty_final), goal, other_ratios});
        }
        const bool measured = times[0][0] > 0 && times[1][0] > 0;
        if (order != 601) {
            const double plain = measured ? times[0][0] / times[1][0] : 0;
            for (int d = 1; d < 3; ++d) {
                const double shown = times[1][d] > 0 ? times[0][d] / times[1][d] : 0;
                const bool ok = measured && shown > 0 && std::abs(shown / plain - 1) <= 0.005;
                r.met_lib_387 = r.met_lib_387 && ok;
                r.measured_lib_387 = r.measured_lib_387 && measured && shown > 0;
            }
        }
        r.q.rows.push_back({std::to_string(order) + " at " + size, ratio(times[0][0], times[1][0]),
                            ratio4(times[0][1], times[1][1]), ratio4(times[0][2], times[1][2])});
    }
    return r;
}

std::string showing_section(showing_goals &g) {
    const showing_table two = showing_panels(
        "showing", {{601, "640x480"}, {601, "1920x1080"}, {32765, "640x480"}, {32765, "1920x1080"}},
        1.003, false);
    const showing_table one =
        showing_panels("showing1cpu", {{32765, "640x480"}, {32765, "1920x1080"}}, 1.015, true);
    g.none_601 = verdict(two.measured_none, two.met_none);
    g.alongside = verdict(two.measured_ratio, two.met_ratio);
    g.one_processor = verdict(one.measured_ratio, one.met_ratio);
    g.final_picture =
        verdict(two.measured_final && one.measured_final, two.met_final && one.met_final);
    g.lib_387 =
        verdict(two.measured_lib_387 && one.measured_lib_387, two.met_lib_387 && one.met_lib_387);
    return "### 7. A long drawing shows as it grows: one panel with and without the showing\n\n"
           "The drivers write real bytes into a pipe that a thread empties; \"showings\" counts "
           "the images sent while one panel was drawn (all images less the final one that the key "
           "wait "
           "sends; where the last showing came after the last lineto, one too few). On two "
           "processors the times are CPU time of the "
           "measuring thread, the work of the timed loop itself; on one processor wall-clock "
           "time (what the program's timer reads), where a showing thread takes its time from "
           "the loop. In brackets the time over the same panel off-screen; the last column "
           "gives the same ratios by the other clock (wall-clock time is disturbed by the other "
           "jobs of a shared machine). \"final picture\" is the time from the "
           "panel's last lineto to the last image written, what the key wait does first (the "
           "slowest of the repetitions).\n\n" +
           markdown(two.t) + "\nThe ratio of the two panels' times:\n\n" + markdown(two.q) +
           "\nThe same panels on one processor (the measuring thread pinned to the processor it "
           "runs on; the showing thread inherits that):\n\n" +
           markdown(one.t) + "\n" + markdown(one.q);
}

std::string check(bool ok) {
    return ok ? "yes" : "**no**";
}

std::string machine_code_section(const outside_figures &o) {
    const disassembly coprocessor_loop = o.coprocessor_run.loop();
    const disassembly library_loop = o.library_run.loop();
    const disassembly sum_387_loop = o.wave_sum_387.loop();
    const disassembly sum_lib_loop = o.wave_sum_lib.loop();
    const disassembly column_loop = o.draw_curve.loop();
    // A clock read, or anything of a showing, in the drawing path.
    const auto reads_clock = [](const disassembly &d) {
        return d.calls_to("clock_gettime") || d.calls_to("timer") || d.calls_to("progressive") ||
               d.calls_to("present") || d.has("rdtsc");
    };
    const bool load = coprocessor_loop.has("fld") || coprocessor_loop.has("fldt");
    table t{{"function", "what must hold", "holds"},
            {{"SINBENCH coprocessor_run()",
              "its loop: a load onto the x87 stack, fsin, a store (fstpt), no call",
              check(coprocessor_loop.found && load && coprocessor_loop.has("fsin") &&
                    coprocessor_loop.has("fstpt") && !coprocessor_loop.calls())},
             {"SINBENCH library_run()", "its loop: a call of rt::sin and a store",
              check(library_loop.calls_to("rt::sin") && library_loop.has("fstpt"))},
             {"ODDSUM wave_sum_387(short, float)", "its loop: fsin and a division, no call",
              check(sum_387_loop.found && sum_387_loop.has("fsin") && !sum_387_loop.calls() &&
                    (sum_387_loop.has("fdivr") || sum_387_loop.has("fdiv") ||
                     sum_387_loop.has("fdivrp") || sum_387_loop.has("fdivp")))},
             {"ODDSUM wave_sum_lib(short, float)", "its loop: a call of rt::sin",
              check(sum_lib_loop.calls_to("rt::sin"))},
             {"ODDSUM draw_curve (the timed column loop)",
              "its loop: the sum, the row and a call of graphics::lineto; no clock read",
              check(column_loop.found && column_loop.calls_to("graphics::lineto") &&
                    column_loop.calls_to("panel_row") && !reads_clock(column_loop))},
             {"ODDSUM graphics::lineto(short, short)",
              "a call of frame_line, no clock read, nothing of the showing",
              check(o.lineto.found && o.lineto.calls_to("frame_line") && !reads_clock(o.lineto))},
             {"benchmark x_sin_at_1_3", "timed loop: fsin and a store, no call",
              check(o.bench_x_sin.loop().has("fsin") && o.bench_x_sin.loop().has("fstpt") &&
                    !o.bench_x_sin.loop().calls())},
             {"benchmark s_sin_at_1_3", "timed loop: fsin and a store, no call",
              check(o.bench_s_sin.loop().has("fsin") && o.bench_s_sin.loop().has("fstpt") &&
                    !o.bench_s_sin.loop().calls())},
             {"benchmark library_sine_at_1_3", "timed loop: a call of rt::sin and a store",
              check(o.bench_library_sine.loop().calls_to("rt::sin") &&
                    o.bench_library_sine.loop().has("fstpt"))},
             {"bare_fsin_loop()", "loop: fsin and a store",
              check(o.bare_fsin.loop().has("fsin") && o.bare_fsin.loop().has("fstpt"))},
             {"bare_sinl_loop()", "loop: a call of sinl and a store",
              check(o.bare_sinl.loop().calls_to("sinl") && o.bare_sinl.loop().has("fstpt"))}}};
    std::string out = "### Machine code\n\n" + markdown(t);
    out += "\nSINBENCH's co-processor run (`objdump -d -C --no-show-raw-insn "
           "build-bench/bin/sinbench`). The argument is a constant, so the compiler keeps it on "
           "the x87 stack: the load in the loop is `fld %st(0)`, a copy of it, which FSIN then "
           "replaces; the counter is the volatile global `loop_index`, increased and compared in "
           "memory.\n\n```\n" +
           o.coprocessor_run.text +
           "```\n\nODDSUM's `wave_sum_387` (build-bench/bin/oddsum): "
           "the loop rounds the product to single (`fstps`/`flds`), applies FSIN, divides for the "
           "reciprocal and rounds the running sum to single, with no call.\n\n```\n" +
           o.wave_sum_387.text + "```\n";
    return out;
}

} // namespace

std::string report(const outside_figures &o, bool full) {
    std::string panels_met, drivers_met, process_met, detection_met;
    showing_goals showing;
    std::string tables;
    tables += sines_section() + "\n";
    tables += wave_sums_section() + "\n";
    tables += panels_section(panels_met) + "\n";
    tables += drivers_section(drivers_met) + "\n";
    tables += process_section(o, process_met) + "\n";
    tables += detection_section(o, detection_met) + "\n";
    tables += showing_section(showing) + "\n";

    table goals{
        {"goal", "result"},
        {{"3. drawing adds under 1 % to a panel", panels_met},
         {"4. every driver under 10 ms per 1920x1080 frame", drivers_met},
         {"5. SINBENCH within 10 % of its bare loops", process_met},
         {"6. initgraph at once in tmux, bounded on a silent terminal, pixels over a 900 ms link",
          detection_met},
         {"7. order 601: no showing during a panel", showing.none_601},
         {"7. order 32765: with showing / off-screen at most 1.003", showing.alongside},
         {"7. the same on one processor at most 1.015", showing.one_processor},
         {"7. last lineto to final picture at 1920x1080 under 50 ms", showing.final_picture},
         {"7. lib / 387 with showing equal to off-screen within 0.5 %", showing.lib_387}}};
    const std::string summary = "### Goals\n\n" + markdown(goals) + "\n";
    if (!full) return summary + tables + machine_code_section(o);

    std::string doc = "# Performance\n\n";
    doc += "Generated by `make bench` (bench/, Release build in build-bench, then "
           "`build-bench/bin/run-benchmarks`); the whole run takes a few minutes. Run it again to "
           "reproduce the figures; `build-bench/bin/run-benchmarks --benchmark_filter=REGEX` "
           "measures a part.\n\n";
    doc += "- Machine: " + machine() + "\n";
    doc += "- Date: " + today() + "\n";
    doc += "- Command: `make bench`\n";
    std::string flags = BUILD_FLAGS;
    flags.erase(0, flags.find_first_not_of(' '));
    doc += "- Build: CMAKE_BUILD_TYPE=Release, flags `" + flags +
           "` plus the project's `-ffp-contract=off -fno-fast-math`\n";
    doc += "- In-process figures are CPU time of the measuring thread, the fastest of five "
           "repetitions, the repetitions of all benchmarks "
           "interleaved at random; each repetition runs at least half a second (one panel at order "
           "32765). Processes and terminals are timed as stated in their sections. The machine is "
           "a virtual one shared with other jobs, so two separately measured figures differ by a "
           "few percent of noise.\n\n";
    doc += summary + tables + machine_code_section(o);
    return doc;
}
