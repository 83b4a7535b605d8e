// A capture of a terminal's window compared pixel for pixel with the picture
// that should be there: a two-colour plot placed at the text area's origin,
// black around it up to the edge of the area compared.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/x_terminal.h"

// A picture of width x height pixels, 1 white and 0 black, and the points
// that must be white whatever else (a plot's vertices).
struct expected_picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<std::pair<int, int>> vertices;
    bool white(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] != 0; }
};

struct picture_comparison {
    bool captured = false;  // the capture covers the area compared
    long missing_white = 0; // white expected, not white there
    long stray = 0;         // black expected, not black there
    int vertices = 0;       // vertices checked
    int vertices_missing = 0;
    std::string first_mismatches; // the first few, as "(x,y) want W/B got r,g,b"
    bool exact() const {
        return captured && missing_white == 0 && stray == 0 && vertices_missing == 0;
    }
    std::string describe() const;
};

// The part of `plot` that fits w x h pixels from its top left, the vertices
// in it included: the picture as a window or a pane smaller than it shows
// it.
expected_picture top_left(const expected_picture &plot, int w, int h);

// Compares the area_w x area_h pixels of `shot` from (left, top) with
// `expected` placed at (left, top): inside the picture each pixel white or
// black as it says, beyond it (within the area) black.
picture_comparison compare_picture(const screen_image &shot, int left, int top, int area_w,
                                   int area_h, const expected_picture &expected);
