// The showing of a long drawing as it grows, on a thread of its own: while
// a drawing lasts, the thread takes what changed in the frame, encodes it
// and writes it to the terminal, so that the drawing thread only sets
// pixels. The first showing comes once the drawing has run for half a
// second, then about four times a second; less often when a showing takes
// long, and on one processor, where every showing is time taken from the
// drawing, so rarely that it costs the drawing about half a percent.
//
// The thread blocks every signal: they reach the main thread, whose
// handlers close a string the thread left open (terminal_restore waits for
// the piece in flight). All functions here are for the main thread.
#pragma once

#include "graphics/background_thread.h"
#include "graphics/frame.h"
#include "graphics/open_screen.h"
#include "graphics/present.h"

namespace graphics {

// The showing thread's state, one per program (the core's session,
// graphics_session.h), handed to the thread as its context.
struct show_thread {
    background_thread thread;  // the thread, its stop and its clock wait
    bool alone = false;        // one processor: set before the thread starts
    bool write_failed = false; // written by the thread, read after the join
    long long cpu_ns = 0;      // the stopped threads' CPU time; each adds its own at its end
    // Set before the thread starts: the screen is the thread's own copy;
    // the frame and the showing's memory are the thread's to show until
    // the stop.
    open_screen screen;
    frame *drawing = nullptr;
    showing *shows = nullptr;
};

// Starts the thread `t` for a terminal driver's open screen, which it
// copies; `drawing` and `s` are the drawing's frame and the showing's
// memory, both the thread's to show until show_thread_stop (the main thread
// goes on drawing into the frame only). Nothing when it runs already, for
// the tests' off-screen driver, or when no thread can be made (the frame is
// then shown at the key waits only). The half second starts at the first
// pixel set after this call.
void show_thread_start(show_thread &t, const open_screen &screen, frame &drawing, showing &s);

// Stops the thread and waits for it; a showing in progress is finished
// first. A write that failed on the thread becomes the console's I/O
// result 101. Returns whether the thread was running.
bool show_thread_stop(show_thread &t);

} // namespace graphics
