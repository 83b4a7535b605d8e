// The choice of adapter from what the terminal told, and the bounds of its
// screen.
#include <algorithm>

#include "graphics/detect.h"
#include "graphics/drivers.h"
#include "graphics/graph_codes.h"

namespace graphics {

adapter choose_adapter(const terminal_facts &facts, const terminal_replies &replies, bool asked,
                       int16_t forced) {
    adapter a;
    a.cols = facts.cols;
    a.rows = facts.rows;
    int px_w = facts.xpixel;
    int px_h = facts.ypixel;
    auto plausible = [&](int w, int h) { return w >= 2 * facts.cols && h >= 4 * facts.rows; };
    if (!plausible(px_w, px_h) && asked) {
        px_w = replies.text_width_px;
        px_h = replies.text_height_px;
    }
    const bool pixels = facts.rows > 0 && plausible(px_w, px_h);
    if (pixels && facts.cols > 0) {
        // The screen is whole cells: xterm counts its inner border in the
        // size it reports, konsole two pixels more than it shows; an image
        // as large as such a size is clipped, or scrolls the screen.
        px_w = facts.cols * (px_w / facts.cols);
        px_h = facts.rows * (px_h / facts.rows);
    }
    if (forced == driver_kitty || forced == driver_sixel) {
        a.driver = forced;
        if (!pixels) {
            px_w = facts.cols * default_cell_width;
            px_h = facts.rows * default_cell_height;
        }
    } else if (forced == 0 && asked && replies.da1 && pixels) {
        if (replies.kitty)
            a.driver = driver_kitty;
        else if (replies.sixel)
            a.driver = driver_sixel;
    }
    if (a.driver == driver_kitty || a.driver == driver_sixel) {
        a.cell_height = facts.rows > 0 ? px_h / facts.rows : default_cell_height;
        a.width = std::min(px_w, largest_image);
        a.height = std::min(px_h, largest_image);
        a.sync = asked && replies.sync;
    }
    if (a.driver == driver_sixel) {
        // The last text row stays free, so an image never makes the
        // terminal scroll; and an image beyond the terminal's limit would
        // not be shown at all.
        a.height = std::min(px_h - a.cell_height, largest_image);
        if (asked && replies.sixel_max_width > 0)
            a.width = std::min(a.width, replies.sixel_max_width);
        if (asked && replies.sixel_max_height > 0)
            a.height = std::min(a.height, replies.sixel_max_height);
    }
    if (a.driver == 0) {
        const bool braille = forced == driver_braille || (forced == 0 && facts.utf8);
        const driver_row *text = find_driver(braille ? driver_braille : driver_ascii);
        a.driver = text->id;
        a.cell_height = 0;
        a.cols = std::min(facts.cols, largest_text_cols);
        a.rows = std::min(facts.rows, largest_text_rows);
        a.width = a.cols * text->cell_dots_x;
        a.height = a.rows * text->cell_dots_y;
        a.sync = asked && replies.sync;
    }
    return a;
}

} // namespace graphics
