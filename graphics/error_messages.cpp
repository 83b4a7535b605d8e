#include <string>

#include "graphics/drivers.h"
#include "graphics/graph.h"
#include "graphics/graph_state.h"

namespace graphics {

namespace {

// The driver file name in the messages of -3 and -4: the drivers are built
// in, so this is the name a driver file of the adapter would have had.
std::string driver_file_name() {
    // An unknown GRAPHICS_DRIVER names the file it would have been.
    const driver_row *row = find_driver(state.found_driver);
    return (row != nullptr ? std::string(row->name) : state.invalid_driver_name) + ".DRV";
}

} // namespace

std::string grapherrormsg(int16_t code) {
    switch (code) {
    case grOk:
        return "No error";
    case grNoInitGraph:
        return "Graphics not installed";
    case grNotDetected:
        return "Graphics hardware not detected";
    case grFileNotFound:
        return "Device driver file not found (" + driver_file_name() + ")";
    case grInvalidDriver:
        return "Invalid device driver file (" + driver_file_name() + ")";
    case grNoLoadMem:
        return "Not enough memory to load driver";
    case grNoScanMem:
        return "Out of memory in scan fill";
    case grNoFloodMem:
        return "Out of memory in flood fill";
    case grFontNotFound:
        return "Font file not found ()";
    case grNoFontMem:
        return "Not enough memory to load font";
    case grInvalidMode:
        return "Invalid graphics mode for selected driver";
    case grError:
        return "Graphics error";
    case grIOerror:
        return "Graphics I/O error";
    case grInvalidFont:
        return "Invalid font file ()";
    case grInvalidFontNum:
        return "Invalid font number";
    case grInvalidVersion:
        return "Invalid version";
    default:
        return "Graphics error (" + std::to_string(code) + ")";
    }
}

} // namespace graphics
