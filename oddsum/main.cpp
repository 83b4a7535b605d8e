// ODDSUM: plots a square wave as a sum of odd harmonics twice, with the
// library sine and with the co-processor sine, and reports how long each
// panel took. Repeats until the user quits with "Q" at a key prompt.

#include <cstdint>

#include "fpupack/fpupack.h"
#include "graphics/graph.h"
#include "oddsum/panels.h"
#include "oddsum/plotter_state.h"
#include "oddsum/texts.h"
#include "oddsum/whole_key.h"
#include "services/console.h"
#include "services/fpservices.h"

namespace {

// The largest order the prompt documents. The sums' index is 16-bit, and
// 32766 and 32767 (the only larger 16-bit values) are refused like orders
// below 1.
constexpr int16_t largest_order = 32765;

// x_max must lie strictly between these.
constexpr long double x_max_above = 0.0L;
constexpr long double x_max_below = 10000.0L;

void line(const char *text) {
    services::write_text(text);
    services::check_io();
    services::write_line();
    services::check_io();
}

void blank_line() {
    services::write_line();
    services::check_io();
}

void prompt(const char *text) {
    services::write_text(text);
    services::check_io();
    services::flush_output();
    services::check_io();
}

void write_introduction() {
    services::clear_screen();
    services::check_io();
    blank_line();
    line(oddsum_text::banner);
    blank_line();
    line(oddsum_text::purpose_1);
    line(oddsum_text::purpose_2);
    blank_line();
}

// Asks until the order is one the sums are made for; no message between
// attempts, the two lines come again below the input.
void read_order() {
    do {
        line(oddsum_text::order_request);
        prompt(oddsum_text::order_prompt);
        order = services::read_integer();
        services::check_io();
    } while (order < 1 || order > largest_order);
}

// Asks until the stored maximum x lies strictly between 0 and 10000. A typed
// value outside that range is refused before it is stored, so a value beyond
// the single range never reaches the conversion (which would trap).
void read_x_max() {
    for (;;) {
        blank_line();
        prompt(oddsum_text::x_prompt);
        long double typed = services::read_real();
        services::check_io();
        if (!(typed > x_max_above && typed < x_max_below)) continue;
        x_max = static_cast<float>(typed);
        if (x_max > 0.0f && x_max < 10000.0f) return;
    }
}

// Waits for a key; a key without a character code is judged by its second
// code. "Q" or "q" ends the program with the screen as it is.
void key_step() {
    const uint8_t key = read_whole_key();
    if (key == 'Q' || key == 'q') services::halt_program(0);
}

// One line of the report: the label, the seconds widened exactly from the
// six-byte real, two decimals in eight columns.
void write_time_line(const char *label, const real48 &seconds) {
    services::write_text(label);
    services::check_io();
    services::write_fixed(real48_to_extended(seconds));
    services::check_io();
    services::write_text(oddsum_text::seconds_unit);
    services::check_io();
    services::write_line();
    services::check_io();
}

void write_report() {
    num_sines = ((int32_t{order} + 1) / 2) * (int32_t{max_x} + 1);
    services::write_text(oddsum_text::timings_before);
    services::check_io();
    services::write_integer(num_sines);
    services::check_io();
    services::write_text(oddsum_text::timings_after);
    services::check_io();
    services::write_line();
    services::check_io();
    write_time_line(oddsum_text::library_label, lib_time);
    write_time_line(oddsum_text::fpupack_label, fast_time);
}

void run_pass() {
    write_introduction();
    read_order();
    read_x_max();
    blank_line();
    line(oddsum_text::top_graph);
    blank_line();
    line(oddsum_text::bottom_graph);
    blank_line();
    line(oddsum_text::draw_prompt);
    key_step();
    draw_panels();
    write_report();
    blank_line();
    line(oddsum_text::continue_prompt);
    key_step();
}

} // namespace

int main() {
    services::runtime_start();
    services::fp_start();
    services::console_start();
    graphics::graphics_start();
    fpupack::fpupack_init();

    if (!fpupack::is_387) fpupack::check_387();

    for (;;)
        run_pass();
}
