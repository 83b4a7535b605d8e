// The choice of adapter from what is known about the terminal, and the
// bounds of its screen.
#include "graphics/detect/choice.h"

#include <algorithm>

#include "graphics/drivers.h"
#include "graphics/encode/kitty_placeholders.h"
#include "graphics/graph_codes.h"

namespace graphics {

namespace {

// The screen's pixel size, in whole cells: xterm counts its inner border in
// the size it reports, konsole two pixels more than it shows; an image as
// large as such a size is clipped, or scrolls the screen. False when
// nothing plausible is known.
bool screen_pixels(const terminal_facts &facts, const terminal_knowledge &known, int &width,
                   int &height) {
    const terminal_replies &t = known.terminal;
    const int told_cells_w = known.asked ? facts.cols * t.cell_width : 0;
    const int told_cells_h = known.asked ? facts.rows * t.cell_height : 0;
    const int told_area_w = known.asked ? t.text_width_px : 0;
    const int told_area_h = known.asked ? t.text_height_px : 0;
    const int sizes[][2] = {
        {told_cells_w, told_cells_h}, {facts.xpixel, facts.ypixel}, {told_area_w, told_area_h}};
    for (const auto &size : sizes) {
        if (plausible_pixel_size(size[0], size[1], facts.cols, facts.rows)) {
            width = facts.cols * (size[0] / facts.cols);
            height = facts.rows * (size[1] / facts.rows);
            return true;
        }
    }
    return false;
}

} // namespace

adapter choose_adapter(const terminal_facts &facts, const terminal_knowledge &known,
                       int16_t forced) {
    adapter a;
    a.cols = facts.cols;
    a.rows = facts.rows;
    int px_w = 0, px_h = 0;
    const bool pixels = screen_pixels(facts, known, px_w, px_h);

    // What the terminal showing the images can do: it answered, and (in a
    // tmux pane) passthrough reaches it.
    const terminal_replies &t = known.terminal;
    const bool reached = known.asked && t.da1 && (!known.in_tmux || known.passthrough);
    // A tmux built with sixel lists it in its DA1 whatever the terminal
    // around it can do; it draws sixel only for a client that has it.
    const bool tmux_draws_sixel =
        known.in_tmux && known.tmux_sixel && (known.client_sixel || (reached && t.sixel));

    if (forced == driver_kitty && known.in_tmux && !known.passthrough) forced = 0;
    if (forced == driver_kitty || forced == driver_sixel) {
        a.driver = forced;
        if (!pixels) {
            px_w = facts.cols * default_cell_width;
            px_h = facts.rows * default_cell_height;
        }
    } else if (forced == 0 && pixels) {
        if (reached && t.kitty)
            a.driver = driver_kitty;
        else if ((reached && t.sixel) || tmux_draws_sixel)
            a.driver = driver_sixel;
    }
    const bool sync = !known.in_tmux && known.asked && t.sync;
    if (a.driver == driver_kitty || a.driver == driver_sixel) {
        a.cell_width = facts.cols > 0 ? px_w / facts.cols : default_cell_width;
        a.cell_height = facts.rows > 0 ? px_h / facts.rows : default_cell_height;
        a.width = std::min(px_w, largest_image);
        a.height = std::min(px_h, largest_image);
        a.sync = sync;
        if (known.in_tmux && known.passthrough && (a.driver == driver_kitty || !tmux_draws_sixel))
            a.output = output_kind::tmux_pane;
    }
    if (a.driver == driver_sixel) {
        // The rows the driver keeps free stay free, so an image never makes
        // the terminal scroll; and an image beyond the terminal's limit
        // would not be shown at all (tmux drawing sixel itself has its own).
        a.height =
            std::min(px_h - find_driver(driver_sixel)->free_rows * a.cell_height, largest_image);
        const bool limit_told = known.asked && !tmux_draws_sixel;
        if (limit_told && t.sixel_max_width > 0) a.width = std::min(a.width, t.sixel_max_width);
        if (limit_told && t.sixel_max_height > 0) a.height = std::min(a.height, t.sixel_max_height);
    }
    a.kitty_placeholders = a.output == output_kind::tmux_pane && a.driver == driver_kitty &&
                           kitty_with_placeholders(t.version) &&
                           facts.rows <= kitty_placeholder_numbers;
    if (a.driver == 0) {
        const bool braille = forced == driver_braille || (forced == 0 && facts.utf8);
        const driver_row *text = find_driver(braille ? driver_braille : driver_ascii);
        a.driver = text->id;
        a.cell_height = 0;
        a.cols = std::min(facts.cols, largest_text_cols);
        a.rows = std::min(facts.rows, largest_text_rows);
        a.width = a.cols * text->cell_dots_x;
        a.height = a.rows * text->cell_dots_y;
        a.sync = sync;
    }
    return a;
}

} // namespace graphics
