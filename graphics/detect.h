// Detection of the display adapter: what the terminal on standard output can
// show, asked with one write of queries (DA1 last). The replies are read
// through the console's input whenever they come: in time for this drawing,
// or late, for the next one.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/detect_choice.h"
#include "graphics/detect_queries.h"
#include "graphics/detect_replies.h"
#include "graphics/reply_router.h"

namespace graphics {

// GRAPHICS_DRIVER: 0 when unset or empty, the driver's number when it names
// one (any case), grInvalidDriver otherwise. `name` receives the value as
// the error message shows it: upper case, at most 16 characters, any byte
// that is not printable ASCII as "?".
int16_t driver_override(std::string &name);

// Full detection on standard input and output. Returns 0 and fills `found`,
// grInvalidDriver for an unknown GRAPHICS_DRIVER (`found` unchanged), or
// grNotDetected when standard output is not a terminal or TERM is unset or
// "dumb". Waits for the DA1 reply at most about two seconds, or 300 ms once a
// detection of this run got no reply at all.
int16_t detect_adapter(adapter &found);

// True when the locale's character set (LC_CTYPE from the environment) is
// UTF-8.
bool locale_is_utf8();

} // namespace graphics
