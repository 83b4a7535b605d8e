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
    case 0:
        return "No error";
    case -1:
        return "Graphics not installed";
    case -2:
        return "Graphics hardware not detected";
    case -3:
        return "Device driver file not found (" + driver_file_name() + ")";
    case -4:
        return "Invalid device driver file (" + driver_file_name() + ")";
    case -5:
        return "Not enough memory to load driver";
    case -6:
        return "Out of memory in scan fill";
    case -7:
        return "Out of memory in flood fill";
    case -8:
        return "Font file not found ()";
    case -9:
        return "Not enough memory to load font";
    case -10:
        return "Invalid graphics mode for selected driver";
    case -11:
        return "Graphics error";
    case -12:
        return "Graphics I/O error";
    case -13:
        return "Invalid font file ()";
    case -14:
        return "Invalid font number";
    case -18:
        return "Invalid version";
    default:
        return "Graphics error (" + std::to_string(code) + ")";
    }
}

} // namespace graphics
