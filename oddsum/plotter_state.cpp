// The plotter's globals, alive for the whole run.
#include "oddsum/plotter_state.h"

int16_t order = 0;
float x_max = 0.0f;
float x_min = 0.0f;
float y_max = 0.0f;
float y_min = 0.0f;
int16_t graph_driver = 0;
int16_t graph_mode = 0;
int16_t graph_error = 0;
int16_t max_x = 0;
int16_t half_y = 0;
float y_scale = 0.0f;
float x_step = 0.0f;
int16_t y_offset = 0;
// Stays at max_x after a panel's loop, which breaks before the increment.
int16_t column = 0;
float plot_x = 0.0f;
real48 lib_time{};
real48 fast_time{};
// Order 5 with max_x 639 gives 3 * 640 = 1920.
int32_t num_sines = 0;
