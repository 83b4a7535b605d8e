/*
 * Checks a screenshot against an expected two-colour plot, and cuts a plot down to what a smaller
 * screen shows. compare_picture first makes sure that the area can be compared, then counts wrong
 * pixels and, in a second pass, vertices that are not white. describe turns those counts into a
 * line for a test's failure message.
 */
#include "tests/e2e/pixel_compare.h"

#include <algorithm>
#include <string>

std::string picture_comparison::describe() const {
    if (!captured) return "no capture of the area";
    return std::to_string(missing_white) + " white pixels missing, " + std::to_string(stray) +
           " stray, " + std::to_string(vertices_missing) + " of " + std::to_string(vertices) +
           " vertices missing" + (first_mismatches.empty() ? "" : "; first: " + first_mismatches);
}

picture_comparison compare_picture(const screen_image &shot, int left, int top, int area_w,
                                   int area_h, const expected_picture &expected) {
    picture_comparison c;
    // The shot is indexed without further checks below, so the whole area must lie within it. An
    // area smaller than the plot also fails, and then the counts stay zero.
    c.captured = left >= 0 && top >= 0 && left + area_w <= shot.width &&
                 top + area_h <= shot.height && area_w >= expected.width &&
                 area_h >= expected.height;
    if (!c.captured) return c;
    int noted = 0;
    auto note = [&](int x, int y, bool want_white) {
        if (noted++ >= 6) return;
        // Three bytes a pixel, row by row: with width 100, left 10 and top 5, pixel (2, 1) starts
        // at (6 * 100 + 12) * 3 = 1836.
        const uint8_t *p =
            &shot.rgb[(static_cast<std::size_t>(top + y) * shot.width + left + x) * 3];
        c.first_mismatches += "(" + std::to_string(x) + "," + std::to_string(y) + ") want " +
                              (want_white ? "W" : "B") + " got " + std::to_string(p[0]) + "," +
                              std::to_string(p[1]) + "," + std::to_string(p[2]) + " ";
    };
    for (int y = 0; y < area_h; ++y)
        for (int x = 0; x < area_w; ++x) {
            const bool want_white =
                x < expected.width && y < expected.height && expected.white(x, y);
            // A pixel that is neither white nor black counts as wrong whichever was wanted.
            if (want_white && !shot.white(left + x, top + y)) {
                ++c.missing_white;
                note(x, y, true);
            } else if (!want_white && !shot.black(left + x, top + y)) {
                ++c.stray;
                note(x, y, false);
            }
        }
    for (const auto &[x, y] : expected.vertices) {
        if (x < 0 || y < 0 || x >= expected.width || y >= expected.height) continue;
        ++c.vertices;
        if (!shot.white(left + x, top + y)) ++c.vertices_missing;
    }
    return c;
}

expected_picture top_left(const expected_picture &plot, int w, int h) {
    expected_picture part;
    part.width = std::min(w, plot.width);
    part.height = std::min(h, plot.height);
    part.pixels.reserve(static_cast<std::size_t>(part.width) * part.height);
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
            part.pixels.push_back(plot.white(x, y) ? 1 : 0);
    // Vertices with negative coordinates pass this test and are carried over; compare_picture
    // skips them.
    for (const auto &[x, y] : plot.vertices)
        if (x < part.width && y < part.height) part.vertices.emplace_back(x, y);
    return part;
}
