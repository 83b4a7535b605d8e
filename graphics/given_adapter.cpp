/*
 * Keeps the adapter a caller has chosen in the session's state, and builds adapter descriptions
 * for offscreen and terminal output. Building one does not select it: it takes effect for
 * given_adapter once passed to use_adapter, where an empty optional withdraws the choice.
 */
#include "graphics/given_adapter.h"

#include <algorithm>

#include "graphics/drivers.h"
#include "graphics/graph_codes.h"
#include "graphics/graphics_session.h"

namespace graphics {

void use_adapter(std::optional<adapter> a) {
    session_part().given = a;
}

const std::optional<adapter> &given_adapter() {
    return session_part().given;
}

adapter offscreen_adapter(int width, int height) {
    adapter a;
    a.driver = driver_offscreen;
    a.width = width;
    a.height = height;
    return a;
}

adapter terminal_adapter(int16_t driver, int width, int height, int cell_height, bool through_tmux,
                         bool kitty_placeholders) {
    adapter a;
    a.driver = driver;
    a.width = width;
    a.height = height;
    a.cell_height = cell_height;
    a.output = through_tmux ? output_kind::tmux_pane : output_kind::terminal;
    a.kitty_placeholders = kitty_placeholders;
    if (kitty_placeholders && cell_height > 0) {
        // Cells half as wide as they are tall.
        a.cols = width / std::max(1, cell_height / 2);
        // Whole cells only: 640 x 480 with cell height 16 gives 80 columns and 30 rows.
        a.rows = height / cell_height;
    }
    const driver_row *row = find_driver(driver);
    // Comes second on purpose: a driver with its own dots per cell overrides the placeholder grid.
    if (row != nullptr && row->cell_dots_x > 0) {
        a.cols = width / row->cell_dots_x;
        a.rows = height / row->cell_dots_y;
    }
    return a;
}

} // namespace graphics
