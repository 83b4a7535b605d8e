/*
 * Turns the figures of a run into a Markdown report: eight numbered sections of tables, a summary
 * of goals and a section on machine code. In-process times are looked up by benchmark name through
 * figure_of, so the benchmarks have to run first; the rest arrives in outside_figures. Each goal
 * is worked out by a row function that returns a judgement, and the same function feeds the
 * section's goal column and the summary, which keeps the two in agreement. A figure that is absent
 * travels as zero and then as a name in judgement::missing, so it reads as not measured rather
 * than as a miss. The checks keep no state, and the summary works them out anew from the same
 * figures.
 */
#include "bench/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <span>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/results.h"
#include "graphics/drivers.h"
#include "graphics/graph.h"

namespace {

// The one place where numbers get their decimals. The buffer holds 63 characters and snprintf cuts
// off what is longer, which the magnitudes of times and ratios do not come near.
std::string fixed(double v, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// Nanoseconds, microseconds or milliseconds, whichever reads best.
std::string duration(double ns) {
    // Zero is how an absent figure arrives here, so it prints as n/a and not as a very fast time.
    // The limits leave up to four digits before the point: 9999 ns stays "9999.0 ns", while 10000
    // ns becomes "10.0 µs".
    if (ns <= 0) return "n/a";
    if (ns < 1e4) return fixed(ns, 1) + " ns";
    if (ns < 1e7) return fixed(ns / 1e3, 1) + " µs";
    return fixed(ns / 1e6, 1) + " ms";
}

// Two decimals below 10 and one from there on: 9.5 gives "9.50 ms" and 12.34 gives "12.3 ms".
// Unlike duration, zero is printed as a number.
std::string ms(double v) {
    return fixed(v, v < 10 ? 2 : 1) + " ms";
}

// Both sides must be positive: a zero divisor cannot be used, and a zero numerator means a figure
// that was not taken, which must not show as "0.00 x".
std::string ratio(double a, double b) {
    return b > 0 && a > 0 ? fixed(a / b, 2) + " x" : "n/a";
}

// The plus sign is added by hand because the format prints only a minus. A difference of two noisy
// timings may well be negative.
std::string percent(double v) {
    return (v >= 0 ? "+" : "") + fixed(v, 2) + " %";
}

// How a goal (or one row of it) came out: met or missed, or not measured,
// and then which figures were missing (a benchmark filtered out, or a
// measurement outside the benchmarks that did not run).
struct judgement {
    // Starts as true so that adding rows works as a logical "and". It says nothing by itself when
    // something is missing: ask measured() first, as verdict does.
    bool met = true;
    std::vector<std::string> missing;
    bool measured() const { return missing.empty(); }
    // A goal holds when every row holds; it lacks what any row lacks.
    void add(const judgement &row) {
        // A row that was not measured usually brings met = false along, which does no harm, since
        // its missing names are taken over too and take precedence in the verdict. Names are kept
        // once, because several rows can lack the same figure.
        met = met && row.met;
        for (const std::string &name : row.missing)
            if (std::find(missing.begin(), missing.end(), name) == missing.end())
                missing.push_back(name);
    }
};

std::string verdict(const judgement &j) {
    // Missing figures are looked at before met, so an incomplete goal is never called missed. Only
    // the first name is written out: with three missing, the text is "not measured (no NAME and 2
    // more)".
    if (!j.measured()) {
        std::string out = "not measured (no " + j.missing.front();
        if (j.missing.size() > 1) out += " and " + std::to_string(j.missing.size() - 1) + " more";
        return out + ")";
    }
    return j.met ? "met" : "**missed**";
}

// A benchmark's time per iteration by name: CPU time of the measuring
// thread, or with `wall` wall-clock time; zero when the run has no figure
// of that name (its benchmark was filtered out).
double time_of(const std::string &name, bool wall) {
    // The lookup is by the exact benchmark name, so renaming a benchmark without changing the
    // strings built in this file turns its cells into n/a and its goals into "not measured".
    const figure &f = figure_of(name);
    return wall ? f.real_ns : f.cpu_ns;
}

// The same for a goal: a figure the run lacks is noted as missing in `j`.
double time_of(const std::string &name, bool wall, judgement &j) {
    const double t = time_of(name, wall);
    // Zero or less counts as absent. Callers may therefore divide by a figure once their judgement
    // says it is measured.
    if (t <= 0) j.missing.push_back(name);
    return t;
}

// The form for table cells: an absent figure just shows as n/a and no goal hears of it. Goals use
// the overload that takes a judgement.
double cpu(const std::string &name) {
    return time_of(name, false);
}

double cpu(const std::string &name, judgement &j) {
    return time_of(name, false, j);
}

// An absent counter gives 0, the same as a counter that is really zero. The lookup uses find
// because the map is reached through a const reference, which rules out operator[].
double counter(const std::string &name, const std::string &key) {
    const auto &c = figure_of(name).counters;
    const auto it = c.find(key);
    return it == c.end() ? 0 : it->second;
}

// Every row is expected to have as many cells as the head. markdown writes what it is given and
// does not check, so a new column needs a change in both places.
struct table {
    std::vector<std::string> head;
    std::vector<std::vector<std::string>> rows;
};

// Cells are written as they are, so a "|" inside one would split it in two. The first column holds
// labels and is aligned left; the others hold mostly figures and are aligned right.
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

// Runs a shell command and gives its standard output without trailing newlines and spaces. If
// popen fails the result is empty, and the exit status is not looked at, so callers test for an
// empty string where it matters to them.
std::string command_output(const char *command) {
    std::string out;
    if (FILE *p = popen(command, "r")) {
        // A line longer than 511 characters arrives in several pieces, which are joined again in
        // `out`.
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// The processor's name and top frequency are read from the output of lscpu. A missing name gets a
// placeholder, while a missing frequency is left out, as virtual machines often report none. The
// compiler's version is that of the build of this file, fixed when it was compiled.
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
    // gmtime_r fills this local struct instead of the buffer that gmtime shares between callers.
    // UTC keeps dates comparable between machines.
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M UTC", &utc);
    return buffer;
}

std::string sines_section() {
    table t{{"argument", "library sin (services::sin)", "x_sin", "s_sin", "library / x_sin"}, {}};
    // The suffix completes the names of the three benchmarks of a row, for example
    // "library_sine_at_1_3", "x_sin_at_1_3" and "s_sin_at_1_3". The three must be registered with
    // the same suffixes.
    for (const auto &[label, suffix] :
         {std::pair{"1.3", "_at_1_3"}, std::pair{"0 to 25 x 601, 4096 values", "_over_range"}}) {
        const double lib = cpu(std::string("library_sine") + suffix);
        const double x = cpu(std::string("x_sin") + suffix);
        const double s = cpu(std::string("s_sin") + suffix);
        // The ratio says how many times longer the library takes: 40 ns against 20 ns gives "2.00
        // x".
        t.rows.push_back({label, duration(lib), duration(x), duration(s), ratio(lib, x)});
    }
    return "### 1. One sine call (CPU time per call)\n\n" + markdown(t);
}

std::string wave_sums_section() {
    table t{{"order", "sines per column", "wave_sum_lib", "wave_sum_387", "lib / 387"}, {}};
    // The order is also the benchmark's argument, so it forms the end of its name, as in
    // "wave_sum_387/601". An order that was not registered as an argument shows n/a.
    for (const int order : {1, 601, 32765}) {
        const double lib = cpu("wave_sum_lib/" + std::to_string(order));
        const double fast = cpu("wave_sum_387/" + std::to_string(order));
        // Only odd multiples up to the order are summed, hence (order + 1) / 2 sines: 1 for order
        // 1, 301 for 601 and 16383 for 32765.
        t.rows.push_back({std::to_string(order), std::to_string((order + 1) / 2), duration(lib),
                          duration(fast), ratio(lib, fast)});
    }
    return "### 2. The square-wave sum of one pixel column (CPU time per call)\n\n" + markdown(t);
}

// These strings are the last part of the benchmark names as well as the labels in the table, so
// their spelling has to match the registration.
const char *const sizes[] = {"640x480", "1920x1080"};

// Goal 3, one panel on one screen: the drawing's share of the loop.
struct panel_figures {
    // The first three are nanoseconds of CPU time; share is a percentage of `bare`, and 0 when one
    // of the three is absent.
    double drawn, bare, lines, share;
    judgement goal;
};

// Serves both the goal and the table. The names looked up look like "panel_drawn/lib/640x480", and
// each of the three that is absent is noted in the goal.
panel_figures panel_row(const char *size, const char *panel) {
    panel_figures f{};
    const std::string tail = std::string("/") + panel + "/" + size;
    f.drawn = cpu("panel_drawn" + tail, f.goal);
    f.bare = cpu("panel_not_drawn" + tail, f.goal);
    f.lines = cpu("panel_lines_only" + tail, f.goal);
    // The share comes from the lineto calls timed alone, not from drawn minus bare, because the
    // noise of two long loops would swamp it. With lines = 0.4 ms and bare = 100 ms it is 0.4 %,
    // under the limit of 1 %. Testing measured() first also keeps a zero `bare` out of the
    // division.
    f.share = f.goal.measured() ? 100.0 * f.lines / f.bare : 0;
    // The comparison is strict, so a share of exactly 1 % misses the goal.
    f.goal.met = f.goal.measured() && f.share < 1.0;
    return f;
}

// The parameter is unused, as these figures all come from benchmarks; it is there so that the
// function fits goal::check. Both panels on both screens must hold.
judgement panels_goal(const outside_figures &) {
    judgement all;
    for (const char *size : sizes)
        for (const char *panel : {"lib", "387"})
            all.add(panel_row(size, panel).goal);
    return all;
}

std::string panels_section() {
    table t{{"screen", "panel", "loop with lineto", "loop without", "lineto alone", "drawing share",
             "with - without", "goal < 1 %"},
            {}};
    for (const char *size : sizes)
        for (const char *panel : {"lib", "387"}) {
            const panel_figures f = panel_row(size, panel);
            const bool measured = f.goal.measured();
            // The difference may come out negative when noise made the loop with drawing the
            // quicker one. It is shown for comparison only and takes no part in the verdict.
            t.rows.push_back({size, panel, duration(f.drawn), duration(f.bare), duration(f.lines),
                              measured ? fixed(f.share, 3) + " %" : "n/a",
                              measured ? percent(100.0 * (f.drawn - f.bare) / f.bare) : "n/a",
                              verdict(f.goal)});
        }
    return "### 3. One panel's column loop at order 601, maximum x 25, off-screen adapter\n\n" +
           markdown(t) +
           "\nThe drawing share is the time of the panel's lineto calls alone (the same rows, "
           "replayed) over the loop without drawing; \"with - without\" is the difference of two "
           "separately measured loops and carries their noise.\n";
}

// Each string is the middle part of a benchmark name, such as "encode/SIXEL/1920x1080". A driver
// added here joins both the table and the goal, and leaves the goal unmeasured until its benchmark
// exists.
const char *const drivers[] = {"SIXEL", "KITTY", "BRAILLE", "ASCII", "SIXEL-TMUX", "KITTY-TMUX"};

// Goal 4, one driver: a whole 1920x1080 frame encoded under 10 ms.
judgement driver_row(const char *driver) {
    judgement j;
    const double big_ns = cpu(std::string("encode/") + driver + "/1920x1080", j);
    // Times are in nanoseconds, so 10e6 is 10 ms. A frame of 9.9 ms meets the goal and one of
    // exactly 10 ms does not.
    j.met = j.measured() && big_ns < 10e6;
    return j;
}

judgement drivers_goal(const outside_figures &) {
    judgement all;
    for (const char *driver : drivers)
        all.add(driver_row(driver));
    return all;
}

std::string drivers_section() {
    table t{{"driver", "640x480", "bytes", "1920x1080", "bytes", "goal < 10 ms at 1920x1080"}, {}};
    for (const char *driver : drivers) {
        const std::string small = std::string("encode/") + driver + "/640x480";
        const std::string big = std::string("encode/") + driver + "/1920x1080";
        // The 640x480 figures are read without a judgement, so a run that lacks them still gets a
        // verdict on the large frame. The bytes are a counter of the benchmark and print as 0 when
        // it is absent.
        t.rows.push_back({driver, duration(cpu(small)), fixed(counter(small, "bytes"), 0),
                          duration(cpu(big)), fixed(counter(big, "bytes"), 0),
                          verdict(driver_row(driver))});
    }
    return "### 4. Encoding a typical two-panel plot (order 601, maximum x 25), whole frame\n\n" +
           markdown(t) +
           "\nBRAILLE and ASCII encode the frame as text cells of 2 x 4 and 1 x 1 pixels, so "
           "their 1920x1080 rows stand for terminals of 960 x 270 and 1920 x 1080 cells. "
           "SIXEL-TMUX and KITTY-TMUX are the bytes that show the same image through tmux's "
           "passthrough: wrapped, every ESC doubled, kitty chunk by chunk, with the cursor "
           "moves for tmux (text rows of 20 pixels).\n";
}

// Goal 5: SINBENCH as a process within 10 % of its bare loops (CPU time).
struct process_figures {
    // The times are medians in milliseconds. The ratios are not quotients of these medians, so
    // dividing the printed times may give a slightly different number.
    double program_cpu, loops_cpu, program_wall, loops_wall, cpu_ratio, wall_ratio;
    judgement goal;
};

// Works out the row once for the goal and the section alike. The four medians are for display and
// for noticing absent runs; only cpu_ratio is held against the limit.
process_figures process_row(const outside_figures &o) {
    const auto &runs = o.sinbench;
    process_figures f{};
    f.program_cpu = median_cpu(runs.program);
    f.loops_cpu = median_cpu(runs.loops);
    f.program_wall = median_wall(runs.program);
    f.loops_wall = median_wall(runs.loops);
    // Each program run is paired with the loops run right after it; the
    // median of the pairs' ratios is steadier than the ratio of the medians.
    std::vector<double> cpu_ratios, wall_ratios;
    // Runs pair up by index, so the two vectors must be in the order they were timed in. A surplus
    // run on either side is ignored, and a pair whose loops show no time is dropped to keep zero
    // out of the divisions.
    for (std::size_t k = 0; k < runs.program.size() && k < runs.loops.size(); ++k)
        if (runs.loops[k].cpu_ms > 0 && runs.loops[k].wall_ms > 0) {
            // For instance, 11 ms of program over 10 ms of loops gives 1.1. A slow spell that
            // lengthens both runs of a pair largely cancels out here.
            cpu_ratios.push_back(runs.program[k].cpu_ms / runs.loops[k].cpu_ms);
            wall_ratios.push_back(runs.program[k].wall_ms / runs.loops[k].wall_ms);
        }
    f.cpu_ratio = median(cpu_ratios);
    f.wall_ratio = median(wall_ratios);
    // The condition is written as the negation of "all positive" so that a NaN counts as missing
    // too, since every comparison with NaN is false.
    if (!(f.program_cpu > 0 && f.loops_cpu > 0 && f.cpu_ratio > 0))
        f.goal.missing.push_back("timed runs of SINBENCH and its bare loops");
    // Within 10 % includes the limit itself. There is no lower limit: a program quicker than its
    // loops also meets the goal.
    f.goal.met = f.goal.measured() && f.cpu_ratio <= 1.10;
    return f;
}

judgement process_goal(const outside_figures &o) {
    return process_row(o).goal;
}

std::string process_section(const outside_figures &o) {
    const auto &runs = o.sinbench;
    const process_figures f = process_row(o);
    // The loops are the reference, so their ratios are the constant "1.00 x" and they have no
    // verdict of their own.
    table t{{"what", "CPU time", "wall clock", "runs", "ratio (CPU)", "ratio (wall)",
             "goal within 10 % (CPU)"},
            {{"SINBENCH, exec to exit", ms(f.program_cpu), ms(f.program_wall),
              std::to_string(runs.program.size()), fixed(f.cpu_ratio, 2) + " x",
              fixed(f.wall_ratio, 2) + " x", verdict(f.goal)},
             {"bare loops: 300000 sinl + 300000 fsin, each stored", ms(f.loops_cpu),
              ms(f.loops_wall), std::to_string(runs.loops.size()), "1.00 x", "1.00 x", ""}}};
    return "### 5. SINBENCH as a whole process (medians; each run paired with a run of the bare "
           "loops)\n\n" +
           markdown(t) +
           "\nThe ratios are the medians of the pairs' ratios. The goal is judged on CPU time "
           "(user and system time of the process, of the "
           "measuring thread for the loops): the wall clock also counts the time other work on "
           "the shared machine takes the processor away.\n";
}

// The first of a probe's runs, or the later ones.
detection_timing runs_of(const detection_timing &d, bool first) {
    // The copy keeps the driver, the size and the reason for a failure; only the times are
    // narrowed. Asking for later runs when there was just one gives no times, and `ran` turns
    // false, so the row reads as not measured instead of passing with a slowest time of 0.
    detection_timing part = d;
    part.ms.clear();
    if (first && !d.ms.empty()) part.ms.push_back(d.ms.front());
    if (!first && d.ms.size() > 1) part.ms.assign(d.ms.begin() + 1, d.ms.end());
    part.ran = d.ran && !part.ms.empty();
    return part;
}

// Goal 6, one row a terminal: initgraph's slowest run within its bound.
// tmux answers DA1 itself at once. A silent terminal costs the long deadline
// (two seconds) once and the short one (300 ms) afterwards. A terminal whose
// replies take 900 ms gets its pixels: the first opening waits for two rounds
// (the terminal names itself before the kitty query), later ones for one.
struct detection_goal {
    // The name is used as a label in the table and inside the missing text of the verdict.
    const char *terminal;
    // A plain function pointer, so the lambdas in the table must not capture anything. It returns
    // its own copy of the timing, cut to the runs that the row is about.
    detection_timing (*runs)(const outside_figures &);
    double bound_ms;
};

// The section and the goal both walk this table, so a new row shows up in both. The bounds are the
// expected waits plus a margin: 2 x 900 + 200 = 2000 ms for two late rounds and 900 + 200 = 1100
// ms for one.
const detection_goal detection_goals[] = {
    {"tmux 120 x 40, answers at once", [](const outside_figures &o) { return o.tmux; }, 100},
    {"pseudo-terminal that never answers, first initgraph",
     [](const outside_figures &o) { return runs_of(o.silent, true); }, 2100},
    {"pseudo-terminal that never answers, later ones",
     [](const outside_figures &o) { return runs_of(o.silent, false); }, 400},
    {"sixel terminal answering 900 ms late, first initgraph",
     [](const outside_figures &o) { return runs_of(o.slow_link, true); }, 2 * 900 + 200},
    {"sixel terminal answering 900 ms late, later ones",
     [](const outside_figures &o) { return runs_of(o.slow_link, false); }, 900 + 200},
};

// The worst run is judged and not the median, because the goal is a promise about each opening. No
// runs give 0, which would pass any bound; detection_row avoids that by checking `ran`.
double slowest(const detection_timing &d) {
    double worst = 0;
    for (double v : d.ms)
        worst = v > worst ? v : worst;
    return worst;
}

judgement detection_row(const detection_goal &g, const detection_timing &d) {
    judgement j;
    // The reason given by the probe, if there is one, goes into the missing text, so the summary
    // tells why: "initgraph runs (TERMINAL; REASON)".
    if (!d.ran)
        j.missing.push_back(std::string("initgraph runs (") + g.terminal +
                            (d.how.empty() ? "" : "; " + d.how) + ")");
    j.met = j.measured() && slowest(d) <= g.bound_ms;
    return j;
}

// Besides the time bounds it asks that the slow link ended with the sixel driver, since giving up
// early would also be quick. That condition belongs to the goal as a whole and is not part of the
// verdicts in the section's rows.
judgement detection_goal_of(const outside_figures &o) {
    judgement all;
    for (const detection_goal &g : detection_goals)
        all.add(detection_row(g, g.runs(o)));
    // The slow link must still give the pixels.
    all.met = all.met && o.slow_link.driver == graphics::driver_sixel;
    return all;
}

std::string detection_section(const outside_figures &o) {
    std::string out = "### 6. Graphics detection: initgraph (wall-clock time)\n\n"
                      "| terminal | adapter found | median | slowest | runs | goal |\n"
                      "|---|---|---:|---:|---:|---|\n";
    for (const detection_goal &g : detection_goals) {
        const detection_timing d = g.runs(o);
        const judgement j = detection_row(g, d);
        out += std::string("| ") + g.terminal + " | ";
        // No driver, size or times can be trusted for such a row, so the reason stands in their
        // place and the loop goes on with the next terminal.
        if (!j.measured()) {
            out += "not measured (" + d.how + ") |\n";
            continue;
        }
        // The lookup gives null for a number without an entry, and the number itself is printed
        // then. Driver 0 is taken as nothing found, before the lookup's result is considered.
        const graphics::driver_row *row = graphics::find_driver(static_cast<int16_t>(d.driver));
        const std::string driver = d.driver == 0    ? std::string("none")
                                   : row != nullptr ? std::string(row->name)
                                                    : std::to_string(d.driver);
        out += driver + " " + std::to_string(d.width) + "x" + std::to_string(d.height) + " | " +
               ms(median(d.ms)) + " | " + ms(slowest(d)) + " | " + std::to_string(d.ms.size()) +
               " | at most " + fixed(g.bound_ms, 0) + " ms: " + verdict(j) + " |\n";
    }
    return out;
}

// Section 7 times one panel with and without the showing, in rounds (see
// showing_rounds.h): on the processors the process has by CPU time of the
// measuring thread, the work of the timed loop itself; pinned to one
// processor by wall-clock time, what the program's timer reads, since there
// the showing thread takes its time from the loop.
struct showing_set {
    // Selects which cases of outside_figures::showing belong to the set and also the clock: wall
    // time when true, CPU time when false.
    bool one_processor;
    double ratio_goal; // with showing / off-screen at most this, at order 32765
};

// The limits allow the showing to cost 0.3 % when it has a processor to itself, and 1.5 % when it
// has to share the loop's.
const showing_set two_processors{false, 1.003};
const showing_set one_processor{true, 1.015};

// Both clocks are recorded in each round, so the ratios can be taken by either. All figures of one
// comparison must use the same flag.
double time_by(const showing_time &t, bool wall) {
    return wall ? t.wall_ns : t.cpu_ns;
}

// The middle value and half the distance between the quartiles.
struct middle {
    // The spread is in the unit of the values, here mostly plain ratios. A count of 0 marks a
    // middle of nothing, whose median of 0 is no measurement.
    double median = 0, spread = 0;
    std::size_t count = 0;
    // The median's standard error, from the quartiles as for a normal
    // spread: sigma = 2 spread / 1.349, and the median's error 1.2533 sigma
    // over the root of the count.
    double standard_error() const {
        // With a spread of 0.004 over 100 rounds, sigma is 0.008 / 1.349 = 0.00593 and the error
        // 1.2533 x 0.00593 / 10 = 0.00074. Four times the rounds halve it.
        return count == 0 ? 0 : 1.2533 * (2 * spread / 1.349) / std::sqrt(double(count));
    }
    // Whether the median lies further from `bound` than three standard
    // errors: closer, the measurement does not tell on which side it is.
    bool decides(double bound) const {
        // With an error of 0.00074 the distance must exceed 0.0022, so a median of 1.001 does not
        // decide a bound of 1.003 but one of 1.000 does. With no values nothing is decided.
        return count > 0 && std::abs(median - bound) > 3 * standard_error();
    }
};

// Takes the vector by value because it sorts it; the caller's rounds stay in the order they were
// timed in.
middle middle_of(std::vector<double> v) {
    middle m;
    if (v.empty()) return m;
    std::sort(v.begin(), v.end());
    m.median = median(v);
    const std::size_t n = v.size();
    // The quartiles are picked by index with no interpolation: of 9 values, the ones at 6 and 2.
    // Sorting must come first. A single value gives the same index twice and so a spread of 0.
    m.spread = (v[(3 * (n - 1)) / 4] - v[(n - 1) / 4]) / 2;
    m.count = n;
    return m;
}

// Round by round, way's time over the off-screen time of the same round.
std::vector<double> round_ratios(const showing_case_times &c, int way, bool wall) {
    std::vector<double> v;
    // Index r must mean the same round in each way, which is what makes the ratio insensitive to
    // slow spells. Rounds that only one of the two has are left out.
    for (std::size_t r = 0; r < c.ways[way_off].size() && r < c.ways[way].size(); ++r) {
        const double off = time_by(c.ways[way_off][r], wall);
        // A round without an off-screen time is skipped, so the result can be shorter than the
        // number of rounds and its index no longer names a round.
        if (off > 0) v.push_back(time_by(c.ways[way][r], wall) / off);
    }
    return v;
}

double fastest(const showing_case_times &c, int way, bool wall) {
    // Zero stands for "none found yet", and it is also what the caller gets when no round ran.
    // showing_row reads that as a missing figure.
    double best = 0;
    for (const showing_time &t : c.ways[way])
        if (t.ran && (best == 0 || time_by(t, wall) < best)) best = time_by(t, wall);
    return best;
}

// Images while the panel was drawn, less the final one that the key wait
// sends: the most in any round.
long long showings_during(const showing_case_times &c, int way) {
    // Starting at 0 also keeps the result from going negative: a round with no images would give
    // -1. With 5 images sent, 4 count as showings during the panel.
    long long most = 0;
    for (const showing_time &t : c.ways[way])
        most = std::max(most, t.images - 1);
    return most;
}

// The slowest round is taken because the goal puts a limit on each final picture; without rounds
// the result is 0.
double slowest_final(const showing_case_times &c, int way) {
    double most = 0;
    for (const showing_time &t : c.ways[way])
        most = std::max(most, t.final_ms);
    return most;
}

std::string size_of(const showing_case_times &c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height);
}

// Goal 7, one panel of a case: its figures and the goals it takes part in
// (a goal that does not apply to the row stays met, with nothing missing).
struct showing_panel {
    // Points into outside_figures::showing and owns nothing, so a row must not outlive the figures
    // it was made from, and that vector must not grow in the meantime.
    const showing_case_times *times = nullptr;
    double fastest[showing_ways] = {};  // by the set's clock
    middle ratio[showing_ways];         // SIXEL and KITTY over off-screen, round by round
    // Only for the last column of the table, as a cross-check; no goal uses it.
    middle other_ratio[showing_ways];   // the same by the other clock
    long long shows[showing_ways] = {}; // images during the panel, less the final one
    double final_ms[showing_ways] = {}; // last lineto to the final picture, slowest
    double share[showing_ways] = {};    // the showing thread's CPU time over the panel's time
    // With showing / off-screen from the direct figures: on one processor
    // 1 + the thread's share; on two, the slowing by a busy neighbour
    // scaled down to the thread's share (0 where there is no neighbour).
    double estimate[showing_ways] = {};
    bool by_estimate = false; // the timing's noise covers the goal: judged by the estimate
    judgement figures;        // the panel ran every way
    judgement none;           // order 601: no showing during the panel
    judgement ratio_goal;     // order 32765: with showing / off-screen bounded
    judgement final_picture;  // 1920x1080: the final picture under 50 ms
};

// Indexed by way, so the order must follow way_off, way_sixel and way_kitty. Ways after these get
// a null entry, and code that prints a name has to stay within the first three.
const char *const way_names[showing_ways] = {"off-screen", "SIXEL", "KITTY"};

// The showing thread's CPU time over the panel's time, median of the rounds.
double thread_share(const showing_case_times &c, int way, bool wall) {
    std::vector<double> shares;
    // Both times are in nanoseconds of the same round, so the share is a plain fraction: 2 ms of
    // showing in a panel of 400 ms is 0.005. Rounds without a time are skipped.
    for (const showing_time &r : c.ways[way])
        if (time_by(r, wall) > 0) shares.push_back(r.showing_cpu_ns / time_by(r, wall));
    return median(shares);
}

// Gathers the figures of one panel in every way of running it, then fills in those goals that
// apply to the case's order and width.
showing_panel showing_row(const showing_set &s, const showing_case_times &c) {
    showing_panel f;
    f.times = &c;
    const bool wall = s.one_processor;
    for (int w = 0; w < showing_ways; ++w) {
        f.fastest[w] = fastest(c, w, wall);
        // Only the three named ways are required. The busy neighbour serves the estimate alone, so
        // its absence does not make the panel unmeasured.
        if (f.fastest[w] <= 0 && w <= way_kitty)
            f.figures.missing.push_back(std::string("order ") + std::to_string(c.order) + " " +
                                        size_of(c) + " " + way_names[w]);
        f.ratio[w] = middle_of(round_ratios(c, w, wall));
        f.other_ratio[w] = middle_of(round_ratios(c, w, !wall));
        f.shows[w] = showings_during(c, w);
        f.final_ms[w] = slowest_final(c, w);
        f.share[w] = thread_share(c, w, wall);
    }
    // How much a fully busy second thread slows the panel: 1.04 means 4 %. It is 0 when that way
    // was not run.
    const double neighbour = f.ratio[way_busy_neighbour].median;
    // With a neighbour of 1.04 and a share of 0.05, the estimate on two processors is 1 + 0.04 x
    // 0.05 = 1.002. On one processor a share of 0.01 gives 1.01. A neighbour below 1 can only be
    // noise and is raised to no slowing at all.
    for (const int w : {way_sixel, way_kitty})
        f.estimate[w] = s.one_processor ? 1 + f.share[w]
                        : neighbour > 0 ? 1 + std::max(0.0, neighbour - 1) * f.share[w]
                                        : 0;
    const bool measured = f.figures.measured();
    // At this order the panel is expected to finish before any showing is due, so the count of
    // showings is judged. At other orders showings do happen, and their cost is judged instead.
    if (c.order == 601) {
        f.none = f.figures;
        f.none.met = measured && f.shows[way_sixel] == 0 && f.shows[way_kitty] == 0;
    } else {
        // A ratio closer to the goal than its noise does not decide it:
        // then the estimate from the direct figures does.
        f.ratio_goal = f.figures;
        // Begins with whether all figures are there; then each of the two drivers can only take it
        // away.
        f.ratio_goal.met = measured;
        for (const int w : {way_sixel, way_kitty}) {
            // Decided separately for SIXEL and KITTY, so one may be judged by its timing and the
            // other by its estimate. The row is marked as soon as one of them used the estimate.
            const bool decided = f.ratio[w].decides(s.ratio_goal);
            if (!decided) f.by_estimate = true;
            const double judged = decided ? f.ratio[w].median : f.estimate[w];
            // A value of 0 means that there was no estimate to fall back on. It must not pass as a
            // ratio below the limit, hence the test for above 0.
            f.ratio_goal.met = f.ratio_goal.met && judged > 0 && judged <= s.ratio_goal;
        }
    }
    // Judged on the large screen only, where a picture has the most pixels to encode. The smaller
    // screen's times are still shown in the table.
    if (c.width == 1920) {
        f.final_picture = f.figures;
        f.final_picture.met = measured && f.final_ms[way_sixel] < 50 && f.final_ms[way_kitty] < 50;
    }
    return f;
}

// Both panels of a case: the ratio of their times, not shown and with each
// way of showing, and whether the second equals the first within 0.5 %
// (round by round: each panel's ratio to its own off-screen time).
struct showing_pair {
    // Each panel keeps its own missing figures and estimates, which the pair's goal draws on.
    showing_panel panels[2]; // lib, then 387
    middle lib_387[showing_ways];
    judgement lib_387_goal;
    bool by_estimate = false; // the timing's noise covers the goal: judged by the estimates
};

// Finds the library panels of a set, each with the co-processor panel that follows it, and works
// out both rows and their comparison. An empty result means that the set was not timed.
std::vector<showing_pair> showing_pairs(const showing_set &s, const outside_figures &o) {
    std::vector<showing_pair> pairs;
    const bool wall = s.one_processor;
    // Written as k + 1 < size because size() - 1 would wrap around to a huge number when there are
    // no cases.
    for (std::size_t k = 0; k + 1 < o.showing.size(); ++k) {
        const showing_case_times &lib = o.showing[k], &fast = o.showing[k + 1];
        // The walk goes one entry at a time and skips what does not begin a pair. It relies on the
        // list having each library case directly before the co-processor case of the same order,
        // screen and set; only the kinds and the first one's set are compared.
        if (lib.one_processor != s.one_processor || lib.kind != panel_kind::library ||
            fast.kind != panel_kind::coprocessor)
            continue;
        showing_pair p{{showing_row(s, lib), showing_row(s, fast)}, {}, {}, false};
        std::vector<double> equal_within[showing_ways];
        // Each way gives two series: the plain ratio for the table, and that ratio over the
        // off-screen one for the goal.
        for (int w = 0; w < showing_ways; ++w) {
            std::vector<double> v;
            for (std::size_t r = 0; r < lib.ways[w].size() && r < fast.ways[w].size(); ++r) {
                const double lib_t = time_by(lib.ways[w][r], wall);
                const double fast_t = time_by(fast.ways[w][r], wall);
                if (fast_t > 0) v.push_back(lib_t / fast_t);
                // The off-screen times of the same round are needed as well, so way_off must have
                // been timed in each of these rounds.
                const double lib_off = time_by(lib.ways[way_off][r], wall);
                const double fast_off = time_by(fast.ways[way_off][r], wall);
                // Taking the quotient of quotients removes the true difference between the two
                // panels. If they take 10.1 and 5.0 with showing and 10.0 and 5.0 without, it is
                // 2.02 / 2.00 = 1.01, which is 1 % off and beyond the 0.5 % allowed.
                if (fast_t > 0 && lib_off > 0 && fast_off > 0)
                    equal_within[w].push_back((lib_t / fast_t) / (lib_off / fast_off));
            }
            p.lib_387[w] = middle_of(v);
        }
        // Order 601 has no showing during a panel, so there is nothing to compare and the goal
        // stays met. Elsewhere it needs the figures of both panels.
        if (lib.order != 601) {
            p.lib_387_goal.add(p.panels[0].figures);
            p.lib_387_goal.add(p.panels[1].figures);
            p.lib_387_goal.met = p.lib_387_goal.measured();
            // As with the panels' goal: within its noise of the bound, the
            // timed ratio gives way to the estimates of the two panels.
            for (const int w : {way_sixel, way_kitty}) {
                const middle m = middle_of(equal_within[w]);
                // A ratio of 0.996 is as bad as one of 1.004, so only the distance from 1 is
                // judged.
                const double off_by = std::abs(m.median - 1);
                // The distance is wrapped in a middle with the spread and count of the ratios to
                // reuse decides(). At a distance of 0.002 the gap to the bound is 0.003, which
                // must be more than three standard errors.
                const bool decided = middle{off_by, m.spread, m.count}.decides(0.005);
                if (!decided) p.by_estimate = true;
                const double lib_estimate = p.panels[0].estimate[w];
                const double fast_estimate = p.panels[1].estimate[w];
                // Without a usable estimate the distance is set to 1, which is 100 % and fails the
                // goal. Otherwise two estimates of 1.002 and 1.001 differ by about 0.001 and pass.
                const double judged = decided ? off_by
                                      : fast_estimate > 0
                                          ? std::abs(lib_estimate / fast_estimate - 1)
                                          : 1;
                p.lib_387_goal.met = p.lib_387_goal.met && judged <= 0.005;
            }
        }
        // The copy still points into the figures passed in, not into this function's locals, so it
        // can be returned.
        pairs.push_back(p);
    }
    return pairs;
}

// A set that did not run (the run was filtered) lacks its figures.
judgement showing_missing(const std::vector<showing_pair> &pairs) {
    judgement j;
    // Without this, a loop over no pairs would leave the judgement in its starting state, which
    // reads as met.
    if (pairs.empty()) j.missing.push_back("showing rounds");
    return j;
}

// One of the panels' goals (which) over a set's cases.
judgement showing_goal(const showing_set &s, const outside_figures &o,
                       judgement showing_panel::*which) {
    // The pairs are worked out anew for each goal. That is cheap next to the measurements and
    // spares a cache that would have to follow the figures.
    const std::vector<showing_pair> pairs = showing_pairs(s, o);
    judgement all = showing_missing(pairs);
    // Every panel is added, also those the goal does not apply to. They pass with nothing missing,
    // so they cannot change the outcome.
    for (const showing_pair &p : pairs)
        for (const showing_panel &f : p.panels)
            all.add(f.*which);
    return all;
}

// Apart from showing_goal because this judgement belongs to the pair and not to one of its panels.
judgement lib_387_goal(const showing_set &s, const outside_figures &o) {
    const std::vector<showing_pair> pairs = showing_pairs(s, o);
    judgement all = showing_missing(pairs);
    for (const showing_pair &p : pairs)
        all.add(p.lib_387_goal);
    return all;
}

// Four decimals, since the limits lie as close to 1 as 1.003; two would show such a ratio as 1.00.
std::string with_spread(const middle &m) {
    return fixed(m.median, 4) + " ±" + fixed(m.spread, 4);
}

// The tables of one set: the panels, and the ratio of the two panels' times.
struct showing_tables {
    table panels{{"order", "screen", "panel", "not shown (off-screen)", "SIXEL", "showings",
                  "final picture", "KITTY", "showings", "final picture", "goal",
                  "other clock: SIXEL, KITTY"},
                 {}};
    table ratios{{"order and screen", "lib / 387, not shown", "with SIXEL", "with KITTY", "goal"},
                 {}};
};

// Each pair adds two rows to the panels' table and one to the ratios' table. The head of each
// table and the cells pushed here must be changed together.
showing_tables showing_tables_of(const showing_set &s, const outside_figures &o) {
    showing_tables r;
    for (const showing_pair &p : showing_pairs(s, o)) {
        // Order and screen are read from the library panel and stand for both panels of the pair;
        // the kind is read from each panel.
        const showing_case_times &c = *p.panels[0].times;
        for (const showing_panel &f : p.panels) {
            // The goal column holds the goal that fits the order, and tells when the estimate and
            // not the timing gave the verdict.
            const std::string goal = c.order == 601
                                         ? "no showing: " + verdict(f.none)
                                         : "at most " + fixed(s.ratio_goal, 3) + ": " +
                                               verdict(f.ratio_goal) +
                                               (f.by_estimate ? " (by the estimate)" : "");
            // The time is the fastest round, while the ratio is the median over rounds, so the
            // ratio is not the quotient of the times printed in the row.
            const auto with = [&](int w) {
                return duration(f.fastest[w]) + " (" + with_spread(f.ratio[w]) + ")";
            };
            r.panels.rows.push_back({std::to_string(c.order), size_of(c),
                                     f.times->kind == panel_kind::library ? "lib" : "387",
                                     duration(f.fastest[way_off]), with(way_sixel),
                                     std::to_string(f.shows[way_sixel]), ms(f.final_ms[way_sixel]),
                                     with(way_kitty), std::to_string(f.shows[way_kitty]),
                                     ms(f.final_ms[way_kitty]), goal,
                                     fixed(f.other_ratio[way_sixel].median, 4) + ", " +
                                         fixed(f.other_ratio[way_kitty].median, 4)});
        }
        r.ratios.rows.push_back({std::to_string(c.order) + " at " + size_of(c),
                                 fixed(p.lib_387[way_off].median, 4) + " x",
                                 fixed(p.lib_387[way_sixel].median, 4) + " x",
                                 fixed(p.lib_387[way_kitty].median, 4) + " x",
                                 c.order == 601
                                     ? std::string("-")
                                     : "equal within 0.5 %: " + verdict(p.lib_387_goal) +
                                           (p.by_estimate ? " (by the estimates)" : "")});
    }
    return r;
}

// What the showing thread used and what it is estimated to cost, per case
// of order 32765.
table showing_thread_table(const showing_set &set, const outside_figures &o) {
    table t{{"order", "screen", "panel", "busy neighbour", "SIXEL: thread", "estimate",
             "KITTY: thread", "estimate"},
            {}};
    for (const showing_pair &p : showing_pairs(set, o))
        for (const showing_panel &f : p.panels) {
            const showing_case_times &c = *f.times;
            // At order 601 the goal is that nothing is shown, so there is no cost to estimate.
            if (c.order == 601) continue;
            // On one processor the estimate does not use the neighbour, so its column gets a dash.
            std::vector<std::string> row{
                std::to_string(c.order), size_of(c), c.kind == panel_kind::library ? "lib" : "387",
                set.one_processor ? "-" : with_spread(f.ratio[way_busy_neighbour])};
            for (const int w : {way_sixel, way_kitty}) {
                // The share is a fraction and is printed as a percentage: 0.005 becomes "0.500 %".
                row.push_back(fixed(100 * f.share[w], 3) + " %");
                row.push_back(f.estimate[w] > 0 ? fixed(f.estimate[w], 4) : "n/a");
            }
            t.rows.push_back(row);
        }
    return t;
}

std::string showing_section(const outside_figures &o) {
    // Both sets are read from the same list of cases and differ in the clock and the limit they
    // apply.
    const showing_tables two = showing_tables_of(two_processors, o);
    const showing_tables one = showing_tables_of(one_processor, o);
    // The first case stands for order 601 and the last for order 32765, so the list of cases has
    // to begin and end with these orders for the text to be right. With no cases both counts are
    // 0.
    const std::size_t rounds_601 = o.showing.empty() ? 0 : o.showing.front().ways[way_off].size();
    const std::size_t rounds_32765 = o.showing.empty() ? 0 : o.showing.back().ways[way_off].size();
    return "### 7. A long drawing shows as it grows: one panel with and without the showing\n\n"
           "The drivers write real bytes into a pipe that a thread empties. The three ways of "
           "running a panel (off-screen, SIXEL, KITTY) are timed back to back in a shuffled "
           "order, in " +
           std::to_string(rounds_601) + " rounds at order 601 and " + std::to_string(rounds_32765) +
           " at order 32765, and each ratio is taken within its round, so that a slow spell of "
           "the shared machine falls on the three alike. On two processors the times are CPU "
           "time of the measuring thread, the work of the timed loop itself; on one processor "
           "wall-clock time (what the program's timer reads), where a showing thread takes its "
           "time from the loop. A time is the fastest of its rounds; in brackets the median of "
           "the rounds' ratios to the same panel off-screen, ± half the distance between their "
           "quartiles, the noise of the measurement. The last column gives the median ratios "
           "by the other clock. \"showings\" counts the images sent while the panel was drawn "
           "(the most in any round, less the final image that the key wait sends; where the last "
           "showing came after the last lineto, one too few); \"final picture\" is the time from "
           "the panel's last lineto to the last image written, what the key wait does first (the "
           "slowest of the rounds).\n\n" +
           markdown(two.panels) +
           "\nThe ratio of the two panels' times (medians of the rounds; the goal compares, "
           "round by round, each panel's time to its own off-screen time):\n\n" +
           markdown(two.ratios) +
           "\nThe same panels on one processor (the measuring thread pinned to the processor it "
           "runs on; the showing thread inherits that):\n\n" +
           markdown(one.panels) + "\n" + markdown(one.ratios) +
           "\nThe share of the showing thread, and what it is estimated to cost. A ratio of two "
           "timings carries the shared machine's noise, here a percent or more, while the goals "
           "ask for fractions of a percent; so the cost is also estimated from figures that are "
           "measured directly. \"thread\" is the CPU time of the showing thread over the "
           "panel's time (medians of the rounds), read from the thread at its end. On one "
           "processor it is time the loop gives up: the estimate is 1 + that share (the "
           "switches between the threads aside). On two processors the thread runs alongside "
           "and slows the loop only through what the two processors share; \"busy "
           "neighbour\" is the panel off-screen while another thread encodes 1920x1080 KITTY "
           "pictures without a pause, over the panel alone (median ± noise as above), and the "
           "estimate is that slowing scaled down to the thread's share. Where a timed ratio is "
           "closer to its goal than three standard errors of its median (taken from the "
           "quartiles), the timing cannot tell on which side of the goal it lies, and the goal "
           "column judges by the estimate.\n\n"
           "Two processors:\n\n" +
           markdown(showing_thread_table(two_processors, o)) + "\nOne processor:\n\n" +
           markdown(showing_thread_table(one_processor, o));
}

// The median of the ratios inside / outside, pass by pass, of `panel`.
double tmux_ratio(const tmux_panels_timing &t, double panel_times::*panel) {
    // Pass k inside is set against pass k outside, as they were run in turn. The member pointer
    // picks the panel, so one function serves both.
    std::vector<double> r;
    // Passes without an outside time are skipped; if none is left the result is 0.
    for (std::size_t k = 0; k < t.inside.size() && k < t.outside.size(); ++k)
        if (t.outside[k].*panel > 0) r.push_back(t.inside[k].*panel / t.outside[k].*panel);
    return r.empty() ? 0 : median(r);
}

judgement tmux_panels_goal(const outside_figures &o) {
    judgement j;
    // Returns at once, so the verdict names the whole measurement as missing and no ratio is taken
    // from empty vectors.
    if (!o.tmux_panels.ran) {
        j.missing.push_back("panels inside tmux");
        return j;
    }
    // Both panels must hold separately: one at 1.03 misses the goal even if the other is at 1.00.
    for (double panel_times::*p : {&panel_times::library, &panel_times::fsin})
        j.met = j.met && tmux_ratio(o.tmux_panels, p) <= 1.02;
    return j;
}

std::string tmux_panels_section(const outside_figures &o) {
    const tmux_panels_timing &t = o.tmux_panels;
    std::string out = "### 8. ODDSUM's panels inside tmux and outside it\n\n";
    // The heading stays and the reason takes the place of the tables, so the sections keep their
    // numbering.
    if (!t.ran) return out + "Not measured: " + t.how + ".\n";
    // Takes the median of one panel over the passes, in seconds. These medians are for the table;
    // the ratio beside them comes from tmux_ratio, pass by pass.
    auto column = [&](const std::vector<panel_times> &ts, double panel_times::*p) {
        std::vector<double> v;
        for (const panel_times &x : ts)
            v.push_back(x.*p);
        return median(v);
    };
    out += "The real ODDSUM at order " + std::to_string(t.order) +
           " on one pseudo-terminal that answers as a kitty terminal of 100 x 40 cells, run on "
           "it directly and inside a tmux whose client is that terminal, in turn, " +
           std::to_string(t.inside.size()) +
           " passes each way. The times are the program's own report (medians); the ratio is "
           "the median of the passes' inside / outside. CPU seconds and bytes are those from "
           "the key that starts the drawing to the report (medians).\n\n";
    table tab;
    tab.head = {"panel", "outside (s)", "inside tmux (s)", "inside / outside", "goal"};
    // The label and the member pointer travel together, so that a row's times and ratio cannot
    // come from different panels.
    for (auto [name, p] : {std::pair{"runtime library", &panel_times::library},
                           std::pair{"FSIN", &panel_times::fsin}}) {
        const double r = tmux_ratio(t, p);
        tab.rows.push_back({name, fixed(column(t.outside, p), 2), fixed(column(t.inside, p), 2),
                            fixed(r, 4), r <= 1.02 ? "met" : "**missed**"});
    }
    out += markdown(tab);
    // From here on the name cpu means this table and hides the function of that name.
    table cpu;
    cpu.head = {"", "ODDSUM CPU (s)", "its drawing thread (s)", "tmux server CPU (s)",
                "bytes to the terminal"};
    // No tmux server takes part outside, hence the dash. The median of the byte counts is a
    // double, and the cast drops any fraction before printing.
    cpu.rows.push_back({"outside", fixed(median(t.program_cpu_outside), 2),
                        fixed(median(t.main_cpu_outside), 2), "-",
                        std::to_string(static_cast<long long>(median(t.bytes_outside)))});
    cpu.rows.push_back({"inside tmux", fixed(median(t.program_cpu), 2),
                        fixed(median(t.main_cpu), 2), fixed(median(t.server_cpu), 2),
                        std::to_string(static_cast<long long>(median(t.bytes_inside)))});
    return out + "\n" + markdown(cpu);
}

std::string check(bool ok) {
    return ok ? "yes" : "**no**";
}

// Looks for instructions and calls in the disassembly of the timed functions, to confirm that the
// loops measure what the report says they do. The answers are for the reader: they are no
// judgements and do not enter the summary of goals.
std::string machine_code_section(const outside_figures &o) {
    // Most checks look at the loop alone, because a function's entry and exit may hold calls and
    // stores that are not repeated and do not matter to the timing.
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
    // The load may be a copy within the x87 stack or a read of an 80-bit value from memory, and
    // the listing spells the two differently. Either will do. The division is looked for in
    // several spellings below for the same reason: the operand order and the pop are the
    // compiler's choice.
    const bool load = coprocessor_loop.has("fld") || coprocessor_loop.has("fldt");
    table t{{"function", "what must hold", "holds"},
            {{"SINBENCH coprocessor_run()",
              "its loop: a load onto the x87 stack, fsin, a store (fstpt), no call",
              check(coprocessor_loop.found && load && coprocessor_loop.has("fsin") &&
                    coprocessor_loop.has("fstpt") && !coprocessor_loop.calls())},
             {"SINBENCH library_run()", "its loop: a call of services::sin and a store",
              check(library_loop.calls_to("services::sin") && library_loop.has("fstpt"))},
             {"ODDSUM wave_sum_387(short, float)", "its loop: fsin and a division, no call",
              check(sum_387_loop.found && sum_387_loop.has("fsin") && !sum_387_loop.calls() &&
                    (sum_387_loop.has("fdivr") || sum_387_loop.has("fdiv") ||
                     sum_387_loop.has("fdivrp") || sum_387_loop.has("fdivp")))},
             {"ODDSUM wave_sum_lib(short, float)", "its loop: a call of services::sin",
              check(sum_lib_loop.calls_to("services::sin"))},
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
             {"benchmark library_sine_at_1_3", "timed loop: a call of services::sin and a store",
              check(o.bench_library_sine.loop().calls_to("services::sin") &&
                    o.bench_library_sine.loop().has("fstpt"))},
             {"bare_fsin_loop()", "loop: fsin and a store",
              check(o.bare_fsin.loop().has("fsin") && o.bare_fsin.loop().has("fstpt"))},
             {"bare_sinl_loop()", "loop: a call of sinl and a store",
              check(o.bare_sinl.loop().calls_to("sinl") && o.bare_sinl.loop().has("fstpt"))}}};
    // The tables come first and then two full listings, so that a reader can compare the answers
    // with the instructions. The listings are put between code fences as they are, which is why
    // the text around them brings its own line breaks.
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

// The goals of the run, one row each: the summary's text and the check that
// judges it from the figures (the sections' goal columns use the same checks
// row by row). A figure a goal needs and the run lacks is named in the
// verdict.
struct goal {
    // Several goals can share a section and then repeat its number, as those of section 7 do.
    const char *name; // the section that measures it
    const char *text; // what the goal asks, as the summary says it
    // A function pointer with a single signature, so that the summary can run all goals in one
    // loop. Goals that need more arguments are wrapped in lambdas without captures, which fix the
    // set and the member.
    judgement (*check)(const outside_figures &);
};

// The order here is the order of the summary. A goal added to this table appears there without
// further changes, but its section has to show its rows by itself.
const goal goals[] = {
    {"3", "drawing adds under 1 % to a panel", panels_goal},
    {"4", "every driver under 10 ms per 1920x1080 frame", drivers_goal},
    {"5", "SINBENCH within 10 % of its bare loops", process_goal},
    {"6", "initgraph at once in tmux, bounded on a silent terminal, pixels over a 900 ms link",
     detection_goal_of},
    {"7", "order 601: no showing during a panel",
     [](const outside_figures &o) {
         return showing_goal(two_processors, o, &showing_panel::none);
     }},
    {"7", "order 32765: with showing / off-screen at most 1.003",
     [](const outside_figures &o) {
         return showing_goal(two_processors, o, &showing_panel::ratio_goal);
     }},
    {"7", "the same on one processor at most 1.015",
     [](const outside_figures &o) {
         return showing_goal(one_processor, o, &showing_panel::ratio_goal);
     }},
    {"7", "last lineto to final picture at 1920x1080 under 50 ms",
     [](const outside_figures &o) {
         // This limit holds for both sets, so the two judgements are joined: a miss in either is a
         // miss, and a set that was not timed leaves the whole goal unmeasured.
         judgement j = showing_goal(two_processors, o, &showing_panel::final_picture);
         j.add(showing_goal(one_processor, o, &showing_panel::final_picture));
         return j;
     }},
    {"7", "lib / 387 with showing equal to off-screen within 0.5 %",
     [](const outside_figures &o) {
         // Joined over both sets in the same way, each judged by its own clock.
         judgement j = lib_387_goal(two_processors, o);
         j.add(lib_387_goal(one_processor, o));
         return j;
     }},
    {"8", "ODDSUM's panels inside tmux within 2 % of the same outside it", tmux_panels_goal},
};

} // namespace

// With `full` false the result is the summary, the tables and the machine code; with it true, a
// title and the conditions of the run go in front, for a document that stands alone.
std::string report(const outside_figures &o, bool full) {
    std::string tables;
    // The calls follow the numbers in the headings, which are written into the sections
    // themselves. Moving a call does not renumber anything.
    tables += sines_section() + "\n";
    tables += wave_sums_section() + "\n";
    tables += panels_section() + "\n";
    tables += drivers_section() + "\n";
    tables += process_section(o) + "\n";
    tables += detection_section(o) + "\n";
    tables += showing_section(o) + "\n";
    tables += tmux_panels_section(o) + "\n";

    table summary_table{{"goal", "result"}, {}};
    // Runs each check on the same figures that the sections used, so the summary cannot differ
    // from them.
    for (const goal &g : goals)
        summary_table.rows.push_back({std::string(g.name) + ". " + g.text, verdict(g.check(o))});
    const std::string summary = "### Goals\n\n" + markdown(summary_table) + "\n";
    if (!full) return summary + tables + machine_code_section(o);
    std::string doc = "# Performance\n\n";
    doc += "Generated by `make bench` (bench/, Release build in build-bench, then "
           "`build-bench/bin/run-benchmarks`); the whole run takes about a quarter of an hour. Run "
           "it again to "
           "reproduce the figures; `build-bench/bin/run-benchmarks --benchmark_filter=REGEX` "
           "measures a part, and `build-bench/bin/run-benchmarks --machine-code` lists the machine "
           "code of the build as it is now in place of the last section, timing nothing.\n\n";
    doc += "- Machine: " + machine() + "\n";
    doc += "- Date: " + today() + "\n";
    doc += "- Command: `make bench`\n";
    std::string flags = BUILD_FLAGS;
    // Removes leading spaces so that the code span starts with a flag. If there is nothing but
    // spaces, find_first_not_of gives npos and erase empties the string.
    flags.erase(0, flags.find_first_not_of(' '));
    doc += "- Build: CMAKE_BUILD_TYPE=Release, flags `" + flags +
           "` plus the project's `-ffp-contract=off -fno-fast-math`" + BUILD_HARDENING + "\n";
    doc += "- In-process figures are CPU time of the measuring thread, the fastest of five "
           "repetitions, the repetitions of all benchmarks "
           "interleaved at random; each repetition runs at least half a second. Section 7 is "
           "timed in rounds of its own, as it states. Processes and terminals are timed as stated "
           "in their sections. The machine is "
           "a virtual one shared with other jobs, so two separately measured figures differ by a "
           "few percent of noise.\n\n";
    doc += summary + tables + machine_code_section(o);
    return doc;
}

// Section 8 by itself, for when only the panels inside tmux were timed; no goals or other tables
// are added.
std::string tmux_panels_report(const outside_figures &o) {
    return tmux_panels_section(o);
}

// Puts a new machine code section into an existing report and leaves the timings above it as they
// were. Everything from the old heading to the end is dropped, which is why that section has to
// remain the last one.
std::string with_machine_code_of_this_build(const std::string &doc, const outside_figures &o) {
    // Must be exactly how machine_code_section begins: it is used to find the old section, and its
    // length tells where the note goes into the new one.
    const std::string heading = "### Machine code\n";
    std::size_t at = doc.find(heading);
    // A report without the heading is kept whole and the section is added at its end.
    if (at == std::string::npos) at = doc.size();
    std::string section = machine_code_section(o);
    // The note goes right under the heading.
    section.insert(heading.size(),
                   "\nListed on " + today() +
                       " from the build in build-bench as it was then "
                       "(`build-bench/bin/run-benchmarks --machine-code`); the figures above are "
                       "from the run dated at the top.\n");
    return doc.substr(0, at) + section;
}
