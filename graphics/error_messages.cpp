/*
 * Maps a graphics result code to its message text through one switch. The result is a new string,
 * so it does not depend on driver_file after the call.
 */
#include "graphics/error_messages.h"

#include "graphics/graph_codes.h"

namespace graphics {

std::string graph_error_message(int16_t code, const std::string &driver_file) {
    switch (code) {
    case grOk:
        return "No error";
    case grNoInitGraph:
        return "Graphics not installed";
    case grNotDetected:
        return "Graphics hardware not detected";
    // This message and the invalid-driver one insert driver_file exactly as passed; an empty name
    // leaves empty parentheses.
    case grFileNotFound:
        return "Device driver file not found (" + driver_file + ")";
    case grInvalidDriver:
        return "Invalid device driver file (" + driver_file + ")";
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
    // Codes without a case still give a usable text with their number. The int16_t is promoted to
    // int, so it prints as a signed decimal and not as a character.
    default:
        return "Graphics error (" + std::to_string(code) + ")";
    }
}

} // namespace graphics
