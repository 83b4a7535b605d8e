// Showing the frame on the terminal through the open driver: what changed in
// the frame since it was last shown, as the driver's bytes on the open
// screen's way out. The callers decide when: graph.cpp before the console
// waits for a key, the showing thread (show_thread.h) during a long drawing.
#pragma once

#include "graphics/drivers.h"
#include "graphics/frame.h"
#include "graphics/open_screen.h"

namespace graphics {

// What the showing keeps from one showing to the next. One per open screen
// (graph.cpp). The main thread touches it only while the showing thread is
// stopped, the showing thread while it runs; the thread is started and
// stopped by the main thread, whose join hands it back.
struct showing {
    // The frame as last taken for showing: the showing copies the changed
    // rows of the drawing's frame here (the drawing may go on meanwhile)
    // and encodes this copy.
    frame taken;
    // The part of `taken` that fits the room the way out gives, when that
    // became smaller than the frame (a tmux pane split).
    frame fitted;
    shown_state shown; // what the terminal shows, as the driver remembers it
};

// Makes room for the showing of a terminal driver's screen: the copy of the
// frame and, for a text driver, its cells, all to be written at the first
// showing (the rows of `drawing` flagged). Sets what ends a transfer cut off
// by a signal. Throws std::bad_alloc.
void present_open(const open_screen &screen, frame &drawing, showing &s);

// Releases the showing's memory and forgets the transfer's end.
void present_close(showing &s);

// Main thread, the showing thread stopped: sends what changed in `drawing`
// since it was last shown (nothing when nothing changed, or while the
// program is stopped in the background) and flushes the output.
void present_changes(const open_screen &screen, frame &drawing, showing &s);

// One showing from the showing thread: takes what changed, encodes it and
// writes it with terminal_write_from_thread. False when the write failed.
bool present_from_thread(const open_screen &screen, frame &drawing, showing &s);

} // namespace graphics
