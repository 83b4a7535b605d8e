// A program that opens the graphics screen with the real detection, draws and
// shows a frame, and then ends in the way named on its command line, so that
// tests can see what each ending leaves on the terminal. ODDSUM's own input
// cannot provoke a floating-point stop, this program can.
//
//   divide     1 / 0 in extended: the x87 zero-divide trap (error 200)
//   overflow   the largest extended times 2: the overflow trap (205)
//   invalid    0 / 0: the invalid-operation trap (207)
//   segv       a store into a page that may not be written (a real fault,
//              which the undefined-behaviour sanitizer does not intercept
//              as it would a null pointer)
//   abort      std::abort
//   key        waits for a key, closes the graphics screen, status 0
//   continued  an ending that a continuation (SIGCONT) interrupts once the
//              terminal has been given back: as from `kill %1`, or a
//              SIGCONT racing Ctrl-C; then status 0
//
// A second argument "noise" draws random dots instead of a few lines: an
// image far larger than a terminal's buffer, which no encoding compresses.
// "drawn" is written to standard error before the frame is shown, "ready"
// once it has been shown.
#include <cfloat>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "graphics/graph.h"
#include "services/console.h"
#include "services/fpservices.h"
#include "services/terminal.h"

namespace {

volatile long double zero = 0.0L;
volatile long double largest = LDBL_MAX;
volatile long double result;

void draw_something() {
    const int16_t w = graphics::getmaxx(), h = graphics::getmaxy();
    graphics::rectangle(0, 0, w, h);
    graphics::moveto(0, 0);
    graphics::lineto(w, h);
    graphics::moveto(0, h);
    graphics::lineto(w, 0);
}

// Every other pixel on average, from a fixed linear congruential sequence:
// its high bit (the low bits repeat within a few pixels, and a PNG of them
// compresses to a third).
void draw_noise() {
    const int16_t w = graphics::getmaxx(), h = graphics::getmaxy();
    uint32_t seed = 12345;
    for (int16_t y = 0; y <= h; ++y)
        for (int16_t x = 0; x <= w; ++x) {
            seed = seed * 1103515245u + 12345u;
            if (seed & 0x40000000u) {
                graphics::moveto(x, y);
                graphics::lineto(x, y);
            }
        }
}

void say(const char *text) {
    (void)!::write(STDERR_FILENO, text, std::strlen(text));
}

} // namespace

int main(int argc, char **argv) {
    const char *how = argc > 1 ? argv[1] : "key";
    services::runtime_start();
    services::fp_start();
    services::console_start();
    graphics::graphics_start();

    int16_t driver = graphics::DETECT, mode = 0;
    graphics::initgraph(driver, mode, "");
    if (graphics::graphresult() != graphics::grOk) return 3;
    if (argc > 2 && std::strcmp(argv[2], "noise") == 0)
        draw_noise();
    else
        draw_something();
    say("drawn\n");
    graphics::present_before_wait();
    say("ready\n");

    if (std::strcmp(how, "divide") == 0) {
        result = 1.0L / zero;
    } else if (std::strcmp(how, "overflow") == 0) {
        result = largest * 2.0L;
    } else if (std::strcmp(how, "invalid") == 0) {
        result = zero / zero;
    } else if (std::strcmp(how, "segv") == 0) {
        void *page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int *>(page) = 1;
    } else if (std::strcmp(how, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(how, "continued") == 0) {
        services::terminal_restore();
        ::raise(SIGCONT); // its handler runs here, inside the ending
        _exit(0);
    } else {
        services::read_key();
        services::check_io();
        graphics::closegraph();
        services::halt_program(0);
    }
    return 4; // the stop did not happen
}
