// The numbers of the graphics layer's interface: the driver numbers that
// initgraph writes back and the result codes that graphresult gives. Every
// file that names a driver or a result includes this one header.
#pragma once

#include <cstdint>

namespace graphics {

// The driver number that asks initgraph to find the adapter.
constexpr int16_t DETECT = 0;

// Driver numbers that initgraph writes back for the adapter found.
enum graph_driver_id : int16_t {
    driver_kitty = 1,
    driver_sixel = 2,
    driver_braille = 3,
    driver_ascii = 4,
    driver_offscreen = 5, // the in-process adapter of the tests
};

// Result codes, each with its message in grapherrormsg.
enum graph_result_code : int16_t {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grNoScanMem = -6,
    grNoFloodMem = -7,
    grFontNotFound = -8,
    grNoFontMem = -9,
    grInvalidMode = -10, // a screen too small or too large for 16-bit coordinates
    grError = -11,
    grIOerror = -12,
    grInvalidFont = -13,
    grInvalidFontNum = -14,
    grInvalidVersion = -18,
};

} // namespace graphics
