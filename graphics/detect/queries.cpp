// Which queries the detection sends a terminal.
#include "graphics/detect/queries.h"

#include <cstring>

#include "graphics/graph_codes.h"

namespace graphics {

query_set plan_queries(const query_context &c) {
    // The Linux console prints APC strings as text, has no sixel graphics
    // and no synchronized output, and answers none of these.
    const bool linux_console = c.term != nullptr && std::strcmp(c.term, "linux") == 0;
    query_set plan = 0;
    auto ask = [&plan](query q, bool yes) {
        if (yes) plan |= query_bit(q);
    };
    // A pixel driver chosen by GRAPHICS_DRIVER needs no proof of support.
    ask(query::kitty, !linux_console && !c.multiplexer && c.forced == 0);
    ask(query::sixel_limit, !linux_console && (c.forced == 0 || c.forced == driver_sixel));
    ask(query::sync, !linux_console);
    ask(query::version, !linux_console);
    ask(query::text_area, !c.size_known);
    return plan;
}

} // namespace graphics
