// What detection knows about the terminal: its facts before asking it, and
// what is known of the terminal that would show the images, from whatever
// told it. The input of the choice of adapter (detect/choice.h), gathered
// outside tmux (detect/detect.cpp) and in a tmux pane (tmux/outer_detect.cpp).
#pragma once

#include "graphics/detect/replies.h"

namespace graphics {

// What detection knows about the terminal before asking it.
struct terminal_facts {
    int cols = 0, rows = 0;     // TIOCGWINSZ text size
    int xpixel = 0, ypixel = 0; // TIOCGWINSZ pixel size (0 when not given)
    bool utf8 = false;          // the locale's character set is UTF-8
};

// What is known about the terminal that would show the images: outside
// tmux, the program's terminal; in a tmux pane, the terminal around tmux
// (its replies through passthrough, or what tmux's client tells of it) and
// what tmux itself can do.
struct terminal_knowledge {
    terminal_replies terminal; // what that terminal answered or was told to be
    bool asked = false;        // `terminal` counts (false: nothing was asked)
    bool in_tmux = false;      // the program's terminal is a tmux pane
    bool passthrough = false;  // ... whose passthrough carries images to the terminal
    bool tmux_sixel = false;   // ... whose tmux lists sixel in its own DA1
    bool client_sixel = false; // ... whose client terminal has sixel (client_termfeatures)
};

// A pixel size that can be a screen of cols x rows cells: at least 2 x 4
// pixels a cell (a braille cell's dots).
constexpr bool plausible_pixel_size(int width, int height, int cols, int rows) {
    return cols > 0 && rows > 0 && width >= 2 * cols && height >= 4 * rows;
}

} // namespace graphics
