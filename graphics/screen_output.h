// The way out to the terminal: what a driver's showing makes (plain image
// strings placed at cells of the program's own screen, and text) turned into
// the bytes that are written, and what else differs with the path the bytes
// take. One face, `screen_output`, a row of functions as the drivers have
// (drivers.h); each kind of way out fills one:
//
// - the terminal itself (terminal_output, here): an image is placed by a
//   cursor move and sent as it is, always shown (as much of it as the
//   window holds now), nothing to watch;
// - a tmux pane (tmux/pane_output.h): images go through tmux's passthrough,
//   each placed on the terminal around tmux, held while the pane is not
//   shown, fitted to the pane's size; tmux is watched while the screen is
//   open, and its passthrough option given back at the end.
//
// The core (graph.cpp, present.cpp, reshow.cpp, the showing thread) uses the
// face only. Which kind a screen has the detection decides (an
// `output_kind` in its adapter); outputs.h gives the row of a kind. Of the
// drivers only kitty's placeholder mode, which exists only through tmux,
// makes other bytes for one kind.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "graphics/open_screen.h"

namespace graphics {

// The kinds of way out, as the detection decides them.
enum class output_kind {
    terminal,  // the terminal itself
    tmux_pane, // a tmux pane: images through tmux's passthrough
};

// The cell of the outer terminal where the program's screen's top left is,
// from 0 (a tmux pane's place on the terminal around tmux).
struct outer_origin {
    int row = 0;
    int col = 0;
    bool operator==(const outer_origin &) const = default;
};

// Where an image goes on the program's screen.
enum class image_place {
    home,     // at the top left
    text_row, // at the first column of text row `row` (from 0)
    by_keys,  // where its own keys put it (kitty's virtual placement): no cursor move
};

// One image as a driver makes it: its escape string, or a run of them (a
// kitty image's chunks, each ending with ST), and where it goes.
struct image_piece {
    std::string strings;
    image_place place = image_place::home;
    int row = 0;
    // A run of strings: a way out that wraps strings (tmux) wraps each on
    // its own, so that no wrapped string grows with the image. A single
    // string (a sixel image) is wrapped whole with its placement.
    bool chunked = false;
};

// What a driver sends for one showing: its images in order, then text for
// the terminal (or tmux) itself.
struct driver_bytes {
    std::vector<image_piece> images;
    std::string text;
};

// Whether and where a showing may go now, as the way out sees it.
struct output_view {
    // The picture can be seen now; false holds the changes back (a tmux
    // pane not shown: tmux would drop the image, or a kitty image would
    // stay over another window) until it can.
    bool may_show = true;
    outer_origin origin; // where the program's screen's top left is on the terminal
    // The picture has room in only room_cols x room_rows text cells now
    // (a window made smaller since initgraph, a tmux pane made smaller by a
    // split; none at all when either is 0 or less): the part that fits is
    // shown, from the top left. Else the whole open screen.
    bool bounded = false;
    int room_cols = 0, room_rows = 0;
};

// One kind of way out: a row of functions, as the drivers have, and their
// context. All functions are for the main thread unless said otherwise.
struct screen_output {
    output_kind kind;
    // The most bytes one image string may have so that what this way out
    // makes of it stays within what passes; any thread.
    std::size_t (*image_room)(void *context);
    // The bytes that show `shown` with the program's screen at `origin`;
    // any thread.
    std::string (*bytes)(void *context, const driver_bytes &shown, outer_origin origin);
    // Whether and where the picture may be shown now; any thread.
    output_view (*view_now)(void *context, const open_screen &screen);
    // After a clear written (and flushed) for a whole showing: returns once
    // what the clear set off is done, so that the image goes after it (a
    // tmux pane's redraw), or after a bounded wait. Any thread.
    void (*settle)(void *context);
    // The screen is open and shown: what follows it while it is starts.
    // `leave` is what the driver sends when the screen is left (a kitty
    // image's deletion), for a way out that has to send it by itself while
    // the screen is open (a tmux pane gone out of sight).
    void (*opened)(void *context, const open_screen &screen, const driver_bytes &leave);
    // Before the bytes that leave the screen: what follows it stops.
    void (*closing)(void *context);
    // After them, or when the screen did not open after all: what the way
    // out borrowed is given back, once the bytes written before have gone
    // out when `written` (they were written, and the terminal is ours).
    void (*closed)(void *context, bool written);
    // What the kind keeps for the run (nullptr: nothing), handed to each of
    // the functions above as their first argument, on the threads they say.
    void *context;
};

// The terminal itself.
const screen_output &terminal_output();

// The most bytes one image string may have on the way `out`.
std::size_t image_room(const screen_output &out);

// The bytes that show `shown` on the way `out`, with the program's screen's
// top left at `origin` of the outer terminal.
std::string output_bytes(const screen_output &out, const driver_bytes &shown,
                         outer_origin origin = {});

} // namespace graphics
