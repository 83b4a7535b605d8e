// Screen row of a sum value in a wave panel.
#pragma once

#include <cstdint>

// The row of sum value s in the panel whose bottom edge (the row of y_min) is
// base: base - round((s - y_min) * y_scale), the product in extended, rounded
// to the nearest 32-bit integer with ties to even, the difference in 32 bits
// and its low 16 bits taken as the row. Reads the globals y_min and y_scale.
// Values outside y_min..y_max give rows outside the panel; nothing limits them.
int16_t panel_row(float s, int16_t base);
