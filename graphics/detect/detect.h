// Detection of the display adapter: what the terminal on standard output can
// show, asked with a write of queries (DA1 last; the kitty query in a second
// write the first time, once the terminal has named itself). The replies are read
// through the console's input whenever they come: in time for this drawing,
// or late, for the next one.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/detect/choice.h"
#include "graphics/detect/queries.h"
#include "graphics/detect/replies.h"
#include "graphics/detect/reply_router.h"

namespace graphics {

// What GRAPHICS_DRIVER asks for.
struct driver_request {
    int16_t driver = 0;   // the driver it names (any case); 0: detection decides
    bool ignored = false; // it is set but names no driver, so detection decides
};
driver_request driver_override();

// Full detection on standard input and output. Returns 0 and fills `found`,
// or grNotDetected when standard output is not a terminal or TERM is unset
// or "dumb". Waits for the DA1 reply at most about two seconds, or 300 ms once a
// detection of this run got no reply at all.
int16_t detect_adapter(adapter &found);

} // namespace graphics
