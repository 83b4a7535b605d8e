// Screen row of a sum value in a wave panel.
#include "oddsum/panel_rows.h"

#include "oddsum/plotter_state.h"
#include "services/fpservices.h"

int16_t panel_row(float s, int16_t base) {
    const long double t = (static_cast<long double>(s) - static_cast<long double>(y_min)) * y_scale;
    const int32_t r = services::round_to_int32(t);
    const int32_t row = static_cast<int32_t>(base) - r;
    // The row passed on is the low 16 bits, two's complement.
    return static_cast<int16_t>(static_cast<uint16_t>(row));
}
