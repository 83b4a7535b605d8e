// The operations of graph.h over the program's one open screen. The
// globals here are this file's alone: the open screen value, the drawing's
// frame, the showing's memory, the current position and the result code.
// The drivers and the showing get the open screen as a parameter; the
// showing thread and the tmux watch keep copies of their own while they run
// (show_thread.cpp, tmux/watch.cpp).
#include "graphics/graph.h"

#include <new>
#include <string>

#include "graphics/detect/detect.h"
#include "graphics/drivers.h"
#include "graphics/error_messages.h"
#include "graphics/given_adapter.h"
#include "graphics/open_screen.h"
#include "graphics/present.h"
#include "graphics/reshow.h"
#include "graphics/show_thread.h"
#include "graphics/tmux/command.h"
#include "graphics/tmux/passthrough_option.h"
#include "graphics/tmux/watch.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_sequences.h"

namespace graphics {

namespace {

// Main thread only, but for the frame (drawn here, taken by the showing
// thread: frame.h) and the showing's memory (the showing thread's while it
// runs: present.h).
bool is_open = false;
open_screen screen;
frame drawing;
showing shows;
int16_t cur_x = 0, cur_y = 0; // the current position
int16_t result = grOk;        // what graphresult gives next
// What the messages of -3 and -4 name: the adapter the last initgraph
// found, 0 for none.
int16_t found_driver = 0;

bool open_on_terminal() {
    return is_open && screen.row != nullptr && screen.row->terminal;
}

std::string leave_bytes() {
    std::string bytes;
    if (screen.sync)
        bytes += services::seq::sync_end; // a showing cut off holds the screen no longer
    if (screen.row != nullptr) bytes += output_bytes(screen.output, screen.row->leave(screen));
    bytes += services::seq::leave_screen;
    return bytes;
}

open_screen screen_of(const adapter &found) {
    open_screen s;
    s.row = find_driver(found.driver);
    s.width = found.width;
    s.height = found.height;
    s.cols = found.cols;
    s.rows = found.rows;
    s.cell_height = found.cell_height;
    s.cell_width = found.cols > 0 ? found.width / found.cols : 0;
    s.sync = found.sync;
    s.kitty_placeholders = found.kitty_placeholders;
    s.output.through_tmux = found.through_tmux;
    return s;
}

// Drawing before initgraph or after closegraph draws nothing.
bool drawing_allowed() {
    if (is_open) return true;
    result = grNoInitGraph;
    return false;
}

} // namespace

void graphics_start() {
    // The tmux of the start is the one asked and told to the end.
    tmux_find();
    services::set_wait_hook(present_before_wait);
    services::set_repaint_hook(reshow_whole_screen);
}

void initgraph(int16_t &graph_driver, int16_t &graph_mode, const char * /*path*/) {
    if (is_open) closegraph();

    adapter found;
    if (given_adapter()) {
        found = *given_adapter();
    } else {
        const int16_t code = detect_adapter(found);
        if (code != grOk) {
            found_driver = 0;
            result = code;
            graph_driver = code;
            return;
        }
    }
    found_driver = found.driver;
    if (!found.through_tmux) tmux_passthrough_restore();

    // Coordinates are signed 16-bit and the plotter needs two columns.
    if (found.width < 2 || found.height < 1 || found.width > 32767 || found.height > 32767) {
        tmux_passthrough_restore();
        result = grInvalidMode;
        graph_driver = grInvalidMode;
        return;
    }
    const open_screen opened = screen_of(found);
    const bool terminal = opened.row != nullptr && opened.row->terminal;
    try {
        frame_init(drawing, found.width, found.height);
        if (terminal) present_open(opened, drawing, shows);
    } catch (const std::bad_alloc &) {
        frame_free(drawing);
        present_close(shows);
        tmux_passthrough_restore();
        result = grNoLoadMem;
        graph_driver = grNoLoadMem;
        return;
    }

    screen = opened;
    cur_x = 0;
    cur_y = 0;
    is_open = true;
    result = grOk;
    graph_driver = found.driver;
    graph_mode = 0;

    if (terminal) {
        const std::string leave = leave_bytes();
        services::terminal_set_leave_sequence(leave.data(), leave.size());
        // After a stop the screen comes back (the whole frame follows).
        services::terminal_set_reenter_sequence(services::seq::enter_screen,
                                                sizeof services::seq::enter_screen - 1);
        services::write_bytes(services::seq::enter_screen, sizeof services::seq::enter_screen - 1);
        services::flush_output();
    }
    show_thread_start(screen, drawing, shows);
    tmux_watch_start(screen);
}

int16_t graphresult() {
    const int16_t code = result;
    result = grOk;
    return code;
}

std::string grapherrormsg(int16_t code) {
    // The drivers are built in, so the start never gives -3 or -4; asked
    // for anyway, the file named is the one the adapter's driver would have
    // been, none before an adapter was found.
    const driver_row *row = find_driver(found_driver);
    return graph_error_message(code, row != nullptr ? std::string(row->name) + ".DRV" : "");
}

int16_t getmaxx() {
    return is_open ? static_cast<int16_t>(drawing.width - 1) : int16_t{0};
}
int16_t getmaxy() {
    return is_open ? static_cast<int16_t>(drawing.height - 1) : int16_t{0};
}

void rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!drawing_allowed()) return;
    frame_line(drawing, x1, y1, x2, y1);
    frame_line(drawing, x2, y1, x2, y2);
    frame_line(drawing, x2, y2, x1, y2);
    frame_line(drawing, x1, y2, x1, y1);
}

void moveto(int16_t x, int16_t y) {
    if (!drawing_allowed()) return;
    cur_x = x;
    cur_y = y;
}

void lineto(int16_t x, int16_t y) {
    if (!drawing_allowed()) return;
    frame_line(drawing, cur_x, cur_y, x, y);
    cur_x = x;
    cur_y = y;
}

void closegraph() {
    if (!is_open) {
        result = grNoInitGraph;
        return;
    }
    tmux_watch_stop();
    show_thread_stop();
    const bool terminal = open_on_terminal();
    // Stopped and continued in the background: the stop left the graphics
    // screen already, and the terminal is the shell's.
    if (terminal && !services::terminal_suspended()) {
        std::string bytes = leave_bytes();
        bytes += services::seq::blank_text_screen;
        services::write_bytes(bytes.data(), bytes.size());
        services::flush_output();
    }
    if (terminal) {
        services::terminal_set_leave_sequence(nullptr, 0);
        services::terminal_set_reenter_sequence(nullptr, 0);
        // tmux hands the wrapped bytes on only while passthrough is on.
        if (screen.output.through_tmux && tmux_passthrough_found().changed &&
            !services::terminal_suspended())
            tmux_wait_for_output();
        tmux_passthrough_restore();
    }
    frame_free(drawing);
    present_close(shows);
    screen = open_screen();
    is_open = false;
    cur_x = 0;
    cur_y = 0;
}

void present_before_wait() {
    // Stopped and continued in the background: the terminal is the shell's
    // until fg, which shows the whole frame.
    if (!is_open || services::terminal_suspended()) return;
    const bool was_running = show_thread_stop();
    present_changes(screen, drawing, shows);
    if (was_running) show_thread_start(screen, drawing, shows);
}

bool reshow_whole_screen() {
    if (!open_on_terminal()) return false;
    const bool was_running = show_thread_stop();
    reshow_clear(screen, drawing, shows.shown);
    present_changes(screen, drawing, shows);
    services::flush_output();
    if (was_running) show_thread_start(screen, drawing, shows);
    return true;
}

bool getpixel(int x, int y) {
    return is_open && frame_pixel(drawing, x, y);
}

} // namespace graphics
