// A manual demo of the graphics layer on the real terminal: frames, a wave
// drawn slowly enough to show as it grows, then a key closes the screen.
#include <cmath>
#include <cstdio>
#include <ctime>

#include "graphics/graph.h"
#include "services/console.h"

int main() {
    services::runtime_start();
    services::console_start();
    graphics::graphics_start();
    int16_t driver = graphics::DETECT, mode = 0;
    graphics::initgraph(driver, mode, "");
    const int16_t code = graphics::graphresult();
    if (code != 0) {
        services::write_text("error: " + graphics::grapherrormsg(code));
        services::write_line();
        return 1;
    }
    const int16_t mx = graphics::getmaxx();
    const int16_t my = graphics::getmaxy();
    const int16_t half = static_cast<int16_t>(my / 2);
    graphics::rectangle(0, 0, mx, half);
    graphics::rectangle(0, half, mx, static_cast<int16_t>(2 * half));
    graphics::moveto(0, static_cast<int16_t>(half / 2));
    for (int16_t x = 0; x <= mx; ++x) {
        const double y = std::sin(x * 0.05) * (half / 2 - 1) + half / 2;
        graphics::lineto(x, static_cast<int16_t>(y));
        const timespec pause{0, 5'000'000};
        nanosleep(&pause, nullptr); // slow, so that it shows as it grows
    }
    services::read_key();
    graphics::closegraph();
    services::write_text("driver " + std::to_string(driver) + ", " + std::to_string(mx + 1) +
                         " x " + std::to_string(my + 1));
    services::write_line();
    return 0;
}
