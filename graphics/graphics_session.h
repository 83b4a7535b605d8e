// What the core of the graphics layer keeps between the calls of graph.h:
// one struct, a member of the layer's state (layer_state.h), touched by
// graph.cpp and given_adapter.cpp. Main thread only, but for the frame
// (drawn by the main thread, taken by the showing thread: frame.h), the
// showing's memory (the showing thread's while it runs: present.h) and the
// showing thread's own part (its context: show_thread.h).
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/detect/choice.h"
#include "graphics/frame.h"
#include "graphics/graph_codes.h"
#include "graphics/open_screen.h"
#include "graphics/present.h"
#include "graphics/show_thread.h"

namespace graphics {

struct graphics_session {
    bool is_open = false;         // initgraph succeeded, closegraph not yet called
    open_screen screen;           // what initgraph opened (driver, sizes, the way out)
    frame drawing;                // the frame the operations draw into
    showing shows;                // what the showing keeps from one showing to the next
    show_thread shower;           // the showing thread during a long drawing
    int16_t cur_x = 0, cur_y = 0; // the current position
    int16_t result = grOk;        // what graphresult gives next
    // What the messages of -3 and -4 name: the adapter the last initgraph
    // found, 0 for none.
    int16_t found_driver = 0;
    // The adapter the tests or benchmarks gave for the next initgraphs
    // (given_adapter.h); none: detection.
    std::optional<adapter> given;
};

// The core part of the layer's one state (layer_state.cpp).
graphics_session &session_part();

} // namespace graphics
