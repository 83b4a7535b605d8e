/*
 * Runs the program's own panel drawing in this process on an off-screen adapter and brings back
 * the frame and the line ends as a picture. The linker sends lineto and closegraph calls to the
 * wrappers here, which record into the picture `drawing` points at and then call the real
 * functions. With `drawing` null they only pass the call on.
 */
#include "tests/e2e/oddsum_plot.h"

#include <unistd.h>
#include <utility>
#include <vector>

#include "graphics/given_adapter.h"
#include "graphics/graph.h"
#include "oddsum/panels.h"
#include "oddsum/plotter_state.h"

namespace {

expected_picture *drawing = nullptr; // the picture being drawn, while draw_panels runs

} // namespace

extern "C" {
void __real__ZN8graphics6linetoEss(int16_t x, int16_t y);
void __real__ZN8graphics10closegraphEv();

void __wrap__ZN8graphics6linetoEss(int16_t x, int16_t y) {
    if (drawing != nullptr) drawing->vertices.emplace_back(x, y);
    __real__ZN8graphics6linetoEss(x, y);
}

void __wrap__ZN8graphics10closegraphEv() {
    if (drawing != nullptr) {
        drawing->pixels.resize(static_cast<std::size_t>(drawing->width) * drawing->height);
        for (int y = 0; y < drawing->height; ++y)
            for (int x = 0; x < drawing->width; ++x)
                drawing->pixels[static_cast<std::size_t>(y) * drawing->width + x] =
                    graphics::getpixel(x, y) ? 1 : 0;
    }
    __real__ZN8graphics10closegraphEv();
}
}

expected_picture oddsum_plot(int16_t order_, float x_max_, int width, int height) {
    expected_picture picture;
    picture.width = width;
    picture.height = height;
    // The key that ends the drawing comes from a pipe on standard input.
    int keys[2];
    // The byte waits in the pipe's buffer, and with the write end closed a further read meets end
    // of file instead of blocking.
    if (::pipe(keys) != 0 || ::write(keys[1], "k", 1) != 1) return picture;
    ::close(keys[1]);
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(keys[0], STDIN_FILENO);
    ::close(keys[0]);
    graphics::use_adapter(graphics::offscreen_adapter(width, height));
    order = order_;
    x_max = x_max_;
    // Points at a local, so it is cleared before the return.
    drawing = &picture;
    draw_panels();
    drawing = nullptr;
    graphics::use_adapter(std::nullopt);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    return picture;
}
