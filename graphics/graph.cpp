// The operations of graph.h over the program's one open screen, kept in one
// session (graphics_session.h: the core's part of the layer's state). The
// drivers, the showing and the way out get the open screen as a parameter;
// the showing thread gets its part of the session as its context, and it
// and the way out's watch keep copies of the open screen of their own while
// they run (show_thread.cpp, tmux/watch.cpp).
#include "graphics/graph.h"

#include <new>
#include <string>

#include "graphics/detection_run.h"
#include "graphics/drivers.h"
#include "graphics/error_messages.h"
#include "graphics/given_adapter.h"
#include "graphics/graphics_session.h"
#include "graphics/open_screen.h"
#include "graphics/outputs.h"
#include "graphics/present.h"
#include "graphics/reshow.h"
#include "graphics/show_thread.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_sequences.h"

namespace graphics {

namespace {

bool open_on_terminal() {
    graphics_session &session = session_part();
    return session.is_open && session.screen.row != nullptr && session.screen.row->terminal;
}

std::string leave_bytes() {
    graphics_session &session = session_part();
    std::string bytes;
    if (session.screen.sync)
        bytes += services::seq::sync_end; // a showing cut off holds the screen no longer
    if (session.screen.row != nullptr)
        bytes += output_bytes(*session.screen.output, session.screen.row->leave(session.screen));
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
    s.free_rows = s.row != nullptr ? s.row->free_rows : 0;
    // The cell's own width: the screen may be narrower than the text area
    // (cut at the terminal's sixel limit), and a pane's room in cells is
    // this many pixels a column. An adapter given by a test tells none.
    s.cell_width = found.cell_width > 0 ? found.cell_width
                   : found.cols > 0     ? found.width / found.cols
                                        : 0;
    s.sync = found.sync;
    s.kitty_placeholders = found.kitty_placeholders;
    s.output = &find_output(found.output);
    return s;
}

// Drawing before initgraph or after closegraph draws nothing.
bool drawing_allowed() {
    graphics_session &session = session_part();
    if (session.is_open) return true;
    session.result = grNoInitGraph;
    return false;
}

} // namespace

void graphics_start() {
    start_outputs();
    services::set_wait_hook(present_before_wait);
    services::set_repaint_hook(reshow_whole_screen);
}

void initgraph(int16_t &graph_driver, int16_t &graph_mode, const char * /*path*/) {
    graphics_session &session = session_part();
    if (session.is_open) closegraph();

    adapter found;
    if (given_adapter()) {
        found = *given_adapter();
    } else {
        const int16_t code = detect_adapter(found);
        if (code != grOk) {
            session.found_driver = 0;
            session.result = code;
            graph_driver = code;
            return;
        }
    }
    session.found_driver = found.driver;
    const screen_output &output = find_output(found.output);

    // Coordinates are signed 16-bit and the plotter needs two columns.
    if (found.width < 2 || found.height < 1 || found.width > 32767 || found.height > 32767) {
        output.closed(output.context, false);
        session.result = grInvalidMode;
        graph_driver = grInvalidMode;
        return;
    }
    const open_screen opened = screen_of(found);
    const bool terminal = opened.row != nullptr && opened.row->terminal;
    try {
        frame_init(session.drawing, found.width, found.height);
        if (terminal) present_open(opened, session.drawing, session.shows);
    } catch (const std::bad_alloc &) {
        frame_free(session.drawing);
        present_close(session.shows);
        output.closed(output.context, false);
        session.result = grNoLoadMem;
        graph_driver = grNoLoadMem;
        return;
    }

    session.screen = opened;
    session.cur_x = 0;
    session.cur_y = 0;
    session.is_open = true;
    session.result = grOk;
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
    show_thread_start(session.shower, session.screen, session.drawing, session.shows);
    output.opened(output.context, session.screen,
                  session.screen.row != nullptr ? session.screen.row->leave(session.screen)
                                                : driver_bytes{});
}

int16_t graphresult() {
    graphics_session &session = session_part();
    const int16_t code = session.result;
    session.result = grOk;
    return code;
}

std::string grapherrormsg(int16_t code) {
    graphics_session &session = session_part();
    // The drivers are built in, so the start never gives -3 or -4; asked
    // for anyway, the file named is the one the adapter's driver would have
    // been, none before an adapter was found.
    const driver_row *row = find_driver(session.found_driver);
    return graph_error_message(code, row != nullptr ? std::string(row->name) + ".DRV" : "");
}

int16_t getmaxx() {
    graphics_session &session = session_part();
    return session.is_open ? static_cast<int16_t>(session.drawing.width - 1) : int16_t{0};
}
int16_t getmaxy() {
    graphics_session &session = session_part();
    return session.is_open ? static_cast<int16_t>(session.drawing.height - 1) : int16_t{0};
}

void rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    graphics_session &session = session_part();
    if (!drawing_allowed()) return;
    frame_line(session.drawing, x1, y1, x2, y1);
    frame_line(session.drawing, x2, y1, x2, y2);
    frame_line(session.drawing, x2, y2, x1, y2);
    frame_line(session.drawing, x1, y2, x1, y1);
}

void moveto(int16_t x, int16_t y) {
    graphics_session &session = session_part();
    if (!drawing_allowed()) return;
    session.cur_x = x;
    session.cur_y = y;
}

void lineto(int16_t x, int16_t y) {
    graphics_session &session = session_part();
    if (!drawing_allowed()) return;
    frame_line(session.drawing, session.cur_x, session.cur_y, x, y);
    session.cur_x = x;
    session.cur_y = y;
}

void closegraph() {
    graphics_session &session = session_part();
    if (!session.is_open) {
        session.result = grNoInitGraph;
        return;
    }
    // The showing first: its thread publishes what the way out keeps (a
    // tmux pane's view, read at a settle), which the way out's closing then
    // forgets for good.
    show_thread_stop(session.shower);
    session.screen.output->closing(session.screen.output->context);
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
    }
    // What the way out borrowed goes back once the bytes that left the
    // screen are out (not while the terminal is the shell's).
    session.screen.output->closed(session.screen.output->context,
                                  terminal && !services::terminal_suspended());
    frame_free(session.drawing);
    present_close(session.shows);
    session.screen = open_screen();
    session.is_open = false;
    session.cur_x = 0;
    session.cur_y = 0;
}

void present_before_wait() {
    graphics_session &session = session_part();
    // Stopped and continued in the background: the terminal is the shell's
    // until fg, which shows the whole frame.
    if (!session.is_open || services::terminal_suspended()) return;
    const bool was_running = show_thread_stop(session.shower);
    present_changes(session.screen, session.drawing, session.shows);
    if (was_running)
        show_thread_start(session.shower, session.screen, session.drawing, session.shows);
}

bool reshow_whole_screen() {
    graphics_session &session = session_part();
    if (!open_on_terminal()) return false;
    const bool was_running = show_thread_stop(session.shower);
    reshow_clear(session.screen, session.drawing, session.shows.shown);
    present_changes(session.screen, session.drawing, session.shows);
    services::flush_output();
    if (was_running)
        show_thread_start(session.shower, session.screen, session.drawing, session.shows);
    return true;
}

long long show_thread_cpu_ns() {
    graphics_session &session = session_part();
    return session.shower.cpu_ns;
}

bool getpixel(int x, int y) {
    graphics_session &session = session_part();
    return session.is_open && frame_pixel(session.drawing, x, y);
}

} // namespace graphics
