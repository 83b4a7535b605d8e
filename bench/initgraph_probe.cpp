// initgraph-probe FILE COUNT: starts up as ODDSUM does, then opens and closes
// the graphics screen COUNT times with automatic detection, and writes to
// FILE the driver found and how long each initgraph took, in microseconds:
//   driver <number> <width> <height>
//   initgraph_us <t1> <t2> ...
//   end
// run-benchmarks starts it inside tmux and on a terminal that never answers.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fpupack/fpupack.h"
#include "graphics/graph.h"
#include "services/console.h"
#include "services/fpservices.h"

int main(int argc, char **argv) {
    if (argc < 3) return 2;
    services::runtime_start();
    services::fp_start();
    services::console_start();
    graphics::graphics_start();
    fpupack::fpupack_init();

    const int count = std::atoi(argv[2]);
    std::string times;
    int16_t driver = 0, mode = 0, width = 0, height = 0;
    for (int k = 0; k < count; ++k) {
        driver = graphics::DETECT;
        const auto start = std::chrono::steady_clock::now();
        graphics::initgraph(driver, mode, "");
        const auto took = std::chrono::steady_clock::now() - start;
        times += ' ';
        times +=
            std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(took).count());
        if (graphics::graphresult() != graphics::grOk) break;
        width = static_cast<int16_t>(graphics::getmaxx() + 1);
        height = static_cast<int16_t>(graphics::getmaxy() + 1);
        graphics::closegraph();
    }
    if (FILE *out = std::fopen(argv[1], "w")) {
        std::fprintf(out, "driver %d %d %d\ninitgraph_us%s\nend\n", driver, width, height,
                     times.c_str());
        std::fclose(out);
    }
    services::halt_program(0);
}
