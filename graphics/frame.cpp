#include "graphics/frame.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace graphics {

void frame_init(frame &f, int width, int height) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Both vectors are built before the frame changes, so a failed
    // allocation leaves the old frame as it was.
    std::vector<uint8_t> pixels(count, 0);
    std::vector<uint8_t> rows(static_cast<std::size_t>(height), 0);
    f.pixels.swap(pixels);
    f.row_changed.swap(rows);
    f.width = width;
    f.height = height;
    f.changed = false;
}

void frame_free(frame &f) {
    std::vector<uint8_t>().swap(f.pixels);
    std::vector<uint8_t>().swap(f.row_changed);
    f.width = 0;
    f.height = 0;
    f.changed = false;
}

void frame_line(frame &f, int x0, int y0, int x1, int y1) {
    // A line wholly beyond one edge sets no pixel; skipping it keeps a line
    // between far-off 16-bit points from being walked for nothing.
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= f.width && x1 >= f.width) ||
        (y0 >= f.height && y1 >= f.height))
        return;
    // The coordinates come from 16-bit values, so every difference and the
    // doubled error term stay well inside 32 bits; the longest line has
    // 65536 points.
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    if (dx >= dy) {
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int step = y1 > y0 ? 1 : -1;
        int err = dx / 2;
        int y = y0;
        for (int x = x0; x <= x1; ++x) {
            frame_set(f, x, y);
            err -= dy;
            if (err < 0) {
                y += step;
                err += dx;
            }
        }
    } else {
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int step = x1 > x0 ? 1 : -1;
        int err = dy / 2;
        int x = x0;
        for (int y = y0; y <= y1; ++y) {
            frame_set(f, x, y);
            err -= dx;
            if (err < 0) {
                x += step;
                err += dy;
            }
        }
    }
}

void frame_flag_all_rows(frame &f) {
    for (int y = 0; y < f.height; ++y)
        std::atomic_ref<uint8_t>(f.row_changed[y]).store(1, std::memory_order_release);
}

bool frame_any_changed(const frame &from) {
    // const_cast: atomic_ref needs a non-const object; nothing is stored.
    uint8_t *flags = const_cast<uint8_t *>(from.row_changed.data());
    for (int y = 0; y < from.height; ++y)
        if (std::atomic_ref<uint8_t>(flags[y]).load(std::memory_order_relaxed) != 0) return true;
    return false;
}

bool frame_take_changes(frame &from, frame &into) {
    bool taken = false;
    const std::size_t width = static_cast<std::size_t>(from.width);
    for (int y = 0; y < from.height; ++y) {
        if (std::atomic_ref<uint8_t>(from.row_changed[y]).exchange(0, std::memory_order_acquire) ==
            0)
            continue;
        uint8_t *source = from.pixels.data() + y * width;
        uint8_t *target = into.pixels.data() + y * width;
        for (std::size_t x = 0; x < width; ++x)
            target[x] = std::atomic_ref<uint8_t>(source[x]).load(std::memory_order_relaxed);
        into.row_changed[y] = 1;
        taken = true;
    }
    if (taken) into.changed = true;
    return taken;
}

void frame_mark_shown(frame &f) {
    std::fill(f.row_changed.begin(), f.row_changed.end(), 0);
    f.changed = false;
}

} // namespace graphics
