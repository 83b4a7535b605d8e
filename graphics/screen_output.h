// The way out to the terminal: what a driver's showing makes (plain image
// strings placed at cells of the program's own screen, and text) turned into
// the bytes that are written. This is the one place that wraps and places
// images for tmux; of the drivers, only kitty's placeholder mode looks at
// whether the screen goes through tmux (its cells stay where tmux keeps
// them).
//
// On a terminal of its own an image is placed by a cursor move and sent as it
// is. Inside tmux an image goes through tmux's passthrough to the terminal
// around tmux. tmux does not interpret what it passes through: a wrapped
// image lands at the outer terminal's cursor, wherever tmux's last drawing
// left it, and a cursor move sent to tmux moves only tmux's own cursor. So
// each image carries its own position in the outer terminal's coordinates
// (the pane's origin there added), inside the passthrough, between a save
// and a restore of the outer cursor (tmux's idea of it stays true). Text (a
// text driver's cells, kitty's placeholder cells) goes to tmux plainly.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "graphics/open_screen.h"
#include "graphics/tmux/passthrough.h"

namespace graphics {

// The cell of the outer terminal where the pane's top left is, from 0.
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
    // A run of strings: through tmux each is wrapped on its own, so that no
    // wrapped string grows with the image; the placement goes with the
    // first, the restore of the cursor in a wrapper of its own after the
    // last. A single string (a sixel image) is wrapped whole with its
    // placement and restore.
    bool chunked = false;
};

// What a driver sends for one showing: its images in order, then text for
// the terminal (or tmux) itself.
struct driver_bytes {
    std::vector<image_piece> images;
    std::string text;
};

// The most bytes one image string may have so that its wrapped string,
// placement included, stays within `max` on the way out through tmux;
// unbounded on a terminal of its own.
std::size_t image_room(const screen_output &out, std::size_t max = tmux_passthrough_max);

// The bytes that show `shown` on the way `out`: through tmux with the pane's
// top left at `origin` of the outer terminal.
std::string output_bytes(const screen_output &out, const driver_bytes &shown,
                         outer_origin origin = {});

} // namespace graphics
