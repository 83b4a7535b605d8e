/*
 * Derives the scales both panels share; the graphics screen must be open and the ranges set first.
 */
#include "oddsum/panel_geometry.h"

#include "graphics/graph.h"

void compute_geometry() {
    max_x = graphics::getmaxx();
    half_y = static_cast<int16_t>(graphics::getmaxy() / 2);
    // With getmaxy 479, half_y is 239 and y_scale 239 / 2 = 119.5.
    y_scale = static_cast<float>(static_cast<long double>(half_y) /
                                 (static_cast<long double>(y_max) - y_min));
    x_step = static_cast<float>(
        (static_cast<long double>(x_max) - static_cast<long double>(x_min)) / max_x);
}
