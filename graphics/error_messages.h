// The messages of the graphics result codes (grapherrormsg, graph.h).
#pragma once

#include <cstdint>
#include <string>

namespace graphics {

// The message for `code`. `driver_file` is the driver file name that the
// messages of -3 and -4 carry.
std::string graph_error_message(int16_t code, const std::string &driver_file);

} // namespace graphics
