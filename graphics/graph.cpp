#include "graphics/graph.h"

#include <algorithm>

#include <new>
#include <string>

#include "graphics/detect.h"
#include "graphics/drivers.h"
#include "graphics/graph_state.h"
#include "graphics/present.h"
#include "graphics/reshow.h"
#include "graphics/show_thread.h"
#include "graphics/tmux_passthrough.h"
#include "graphics/tmux_passthrough_option.h"
#include "graphics/tmux_watch.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_sequences.h"

namespace graphics {

graph_state state;

namespace {

bool terminal_driver(int16_t driver) {
    const driver_row *row = find_driver(driver);
    return row != nullptr && row->terminal;
}

std::string leave_bytes(int16_t driver) {
    std::string bytes;
    if (state.sync)
        bytes += services::seq::sync_end; // a showing cut off holds the screen no longer
    if (const driver_row *row = find_driver(driver)) bytes += row->leave();
    bytes += services::seq::leave_screen;
    return bytes;
}

// The text cells that show `pixels` dots, `dots` to a cell: a last cell
// partly outside the frame counts too (the encoders' cell count).
std::size_t text_cells(int pixels, int dots) {
    return static_cast<std::size_t>((pixels + dots - 1) / dots);
}

// Drawing before initgraph or after closegraph draws nothing.
bool drawing_allowed() {
    if (state.open) return true;
    state.result = grNoInitGraph;
    return false;
}

} // namespace

void graphics_start() {
    services::set_wait_hook(present_before_wait);
    services::set_repaint_hook(reshow_whole_screen);
}

void initgraph(int16_t &graph_driver, int16_t &graph_mode, const char * /*path*/) {
    if (state.open) closegraph();
    state.invalid_driver_name.clear();

    adapter found;
    if (state.fixed_driver != 0) {
        found.driver = state.fixed_driver;
        found.width = state.fixed_width;
        found.height = state.fixed_height;
        found.cell_height = state.fixed_cell_height;
        found.through_tmux = state.fixed_through_tmux;
        found.kitty_placeholders = state.fixed_placeholders;
        if (found.kitty_placeholders && found.cell_height > 0) {
            // Cells half as wide as they are tall.
            found.cols = found.width / std::max(1, found.cell_height / 2);
            found.rows = found.height / found.cell_height;
        }
        const driver_row *row = find_driver(found.driver);
        if (row != nullptr && row->cell_dots_x > 0) {
            found.cols = found.width / row->cell_dots_x;
            found.rows = found.height / row->cell_dots_y;
        }
    } else if (state.offscreen_width > 0 || state.offscreen_height > 0) {
        found.driver = driver_offscreen;
        found.width = state.offscreen_width;
        found.height = state.offscreen_height;
    } else {
        const int16_t code = detect_adapter(found);
        if (code != grOk) {
            state.found_driver = 0;
            if (code == grInvalidDriver) driver_override(state.invalid_driver_name);
            state.result = code;
            graph_driver = code;
            return;
        }
    }
    state.found_driver = found.driver;
    if (!found.through_tmux) tmux_passthrough_restore();

    // Coordinates are signed 16-bit and the plotter needs two columns.
    if (found.width < 2 || found.height < 1 || found.width > 32767 || found.height > 32767) {
        tmux_passthrough_restore();
        state.result = grInvalidMode;
        graph_driver = grInvalidMode;
        return;
    }
    try {
        frame_init(state.fr, found.width, found.height);
        if (terminal_driver(found.driver)) present_open(found.driver, found.width, found.height);
        state.shown.clear();
        state.cells_unpainted = false;
        // A text driver remembers the cells on the screen, to send only
        // those that change. Its first showing writes every cell of the
        // cleared screen, also where nothing is drawn.
        const driver_row *row = find_driver(found.driver);
        if (row != nullptr && row->cell_dots_x > 0) {
            state.shown.assign(text_cells(found.width, row->cell_dots_x) *
                                   text_cells(found.height, row->cell_dots_y),
                               0);
            if (row->terminal) {
                state.cells_unpainted = true;
                frame_flag_all_rows(state.fr);
            }
        }
    } catch (const std::bad_alloc &) {
        frame_free(state.fr);
        present_close();
        std::vector<uint8_t>().swap(state.shown);
        tmux_passthrough_restore();
        state.result = grNoLoadMem;
        graph_driver = grNoLoadMem;
        return;
    }

    state.driver = found.driver;
    state.cols = found.cols;
    state.rows = found.rows;
    state.cell_height = found.cell_height;
    state.cell_width = found.cols > 0 ? found.width / found.cols : 0;
    state.through_tmux = found.through_tmux;
    state.kitty_placeholders = found.kitty_placeholders;
    state.placeholders_written = false;
    state.sync = found.sync;
    state.cur_x = 0;
    state.cur_y = 0;
    state.open = true;
    state.result = grOk;
    graph_driver = found.driver;
    graph_mode = 0;

    if (terminal_driver(state.driver)) {
        // The frame is shown when the console waits for a key; registering
        // here too keeps that working in a program that never called
        // graphics_start.
        services::set_wait_hook(present_before_wait);
        services::set_repaint_hook(reshow_whole_screen);
        const std::string leave = leave_bytes(state.driver);
        services::terminal_set_leave_sequence(leave.data(), leave.size());
        // After a stop the screen comes back (the whole frame follows).
        services::terminal_set_reenter_sequence(services::seq::enter_screen,
                                                sizeof services::seq::enter_screen - 1);
        services::write_bytes(services::seq::enter_screen, sizeof services::seq::enter_screen - 1);
        services::flush_output();
    }
    show_thread_start();
    tmux_watch_start();
}

int16_t graphresult() {
    const int16_t code = state.result;
    state.result = grOk;
    return code;
}

int16_t getmaxx() {
    return state.open ? static_cast<int16_t>(state.fr.width - 1) : 0;
}
int16_t getmaxy() {
    return state.open ? static_cast<int16_t>(state.fr.height - 1) : 0;
}

void rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!drawing_allowed()) return;
    frame_line(state.fr, x1, y1, x2, y1);
    frame_line(state.fr, x2, y1, x2, y2);
    frame_line(state.fr, x2, y2, x1, y2);
    frame_line(state.fr, x1, y2, x1, y1);
}

void moveto(int16_t x, int16_t y) {
    if (!drawing_allowed()) return;
    state.cur_x = x;
    state.cur_y = y;
}

void lineto(int16_t x, int16_t y) {
    if (!drawing_allowed()) return;
    frame_line(state.fr, state.cur_x, state.cur_y, x, y);
    state.cur_x = x;
    state.cur_y = y;
}

void closegraph() {
    if (!state.open) {
        state.result = grNoInitGraph;
        return;
    }
    tmux_watch_stop();
    show_thread_stop();
    // Stopped and continued in the background: the stop left the graphics
    // screen already, and the terminal is the shell's.
    if (terminal_driver(state.driver) && !services::terminal_suspended()) {
        std::string bytes = leave_bytes(state.driver);
        bytes += services::seq::blank_text_screen;
        services::write_bytes(bytes.data(), bytes.size());
        services::flush_output();
    }
    if (terminal_driver(state.driver)) {
        services::terminal_set_leave_sequence(nullptr, 0);
        services::terminal_set_reenter_sequence(nullptr, 0);
        // tmux hands the wrapped bytes on only while passthrough is on.
        if (state.through_tmux && tmux_passthrough_found().changed &&
            !services::terminal_suspended())
            tmux_wait_for_output();
        tmux_passthrough_restore();
    }
    state.through_tmux = false;
    frame_free(state.fr);
    present_close();
    std::vector<uint8_t>().swap(state.shown);
    state.open = false;
    state.driver = 0;
    state.cur_x = 0;
    state.cur_y = 0;
}

void use_offscreen_adapter(int width, int height) {
    state.offscreen_width = width;
    state.offscreen_height = height;
}

void use_fixed_adapter(int16_t driver, int width, int height, int cell_height, bool through_tmux,
                       bool kitty_placeholders) {
    state.fixed_through_tmux = through_tmux;
    state.fixed_placeholders = kitty_placeholders;
    state.fixed_driver = driver;
    state.fixed_width = width;
    state.fixed_height = height;
    state.fixed_cell_height = cell_height;
}

bool getpixel(int x, int y) {
    return state.open && frame_pixel(state.fr, x, y);
}

} // namespace graphics
