// The frame: the screen's pixels in memory, one-bit colour (0 black, 1 white)
// kept in one byte per pixel so that setting a pixel is a single store. Rows
// that changed since the frame was last shown are flagged, so that a driver
// can send only those.
//
// The drawing thread sets pixels while the showing thread (show_thread.h)
// copies changed rows out: pixels and row flags are therefore accessed as
// atomic bytes. A relaxed byte store is a plain store on x86-64, and the
// row flag's release store orders it after the pixel, so that a showing that
// takes the flag (acquire) sees every pixel set before it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace graphics {

struct frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;      // width * height, row by row, 0 or 1
    std::vector<uint8_t> row_changed; // per row: set since last shown
    bool changed = false;             // any row_changed set
};

// Sizes the frame and clears it to black, all rows unchanged. Throws
// std::bad_alloc when the memory is not there.
void frame_init(frame &f, int width, int height);

// Releases the frame's memory.
void frame_free(frame &f);

inline bool frame_pixel(const frame &f, int x, int y) {
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(f.width) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(f.height))
        return false;
    return f.pixels[static_cast<std::size_t>(y) * f.width + x] != 0;
}

// Sets a pixel white; a pixel outside the frame is ignored (the clipping).
inline void frame_set(frame &f, int x, int y) {
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(f.width) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(f.height))
        return;
    std::atomic_ref<uint8_t> p(f.pixels[static_cast<std::size_t>(y) * f.width + x]);
    if (p.load(std::memory_order_relaxed) == 0) {
        p.store(1, std::memory_order_relaxed);
        std::atomic_ref<uint8_t>(f.row_changed[y]).store(1, std::memory_order_release);
        f.changed = true;
    }
}

// Line from (x0, y0) to (x1, y1) by Bresenham's algorithm, both ends
// included, clipped at the frame's edges. The pixels do not depend on the
// direction: the line is always walked from the end with the smaller
// coordinate along its major axis.
void frame_line(frame &f, int x0, int y0, int x1, int y1);

// Marks every row as shown (unchanged).
void frame_mark_shown(frame &f);

// Flags every row changed, so that the next showing takes the whole frame;
// may run beside the drawing.
void frame_flag_all_rows(frame &f);

// True when a row of `from` is flagged changed; may run beside the drawing.
bool frame_any_changed(const frame &from);

// Moves the changed rows of `from`, which may be drawn into meanwhile, into
// `into` (of the same size): each flagged row's flag is taken (cleared) and
// the row copied, and flagged in `into`. A pixel set after its row's flag
// was taken flags the row again. Returns whether any row was taken.
bool frame_take_changes(frame &from, frame &into);

} // namespace graphics
