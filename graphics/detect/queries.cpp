// Which queries the detection sends a terminal.
#include "graphics/detect/queries.h"

#include <cstring>

#include "graphics/graph_codes.h"

namespace graphics {

namespace {

// st (TERM "st" or "st-..."; Debian's stterm) reads XTSMGRAPHICS, CSI ? 2 ;
// 1 ; 0 S, as SU, "scroll up 2", ignoring the private marker: the top two
// lines of the user's screen would be lost. Its own DA1 lists no sixel.
bool st_terminal(const char *term) {
    return term != nullptr && std::strncmp(term, "st", 2) == 0 &&
           (term[2] == '\0' || term[2] == '-');
}

} // namespace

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
    ask(query::sixel_limit,
        !linux_console && !st_terminal(c.term) && (c.forced == 0 || c.forced == driver_sixel));
    ask(query::sync, !linux_console);
    ask(query::version, !linux_console);
    ask(query::text_area, !c.size_known);
    return plan;
}

} // namespace graphics
