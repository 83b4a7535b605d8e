// Which queries the detection sends, and their bytes: the one place that
// decides what a terminal is asked.
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/detect.h"
#include "graphics/detect_tmux.h"
#include "graphics/graph_codes.h"
#include "services/terminal_sequences.h"

namespace graphics {

bool environment_says_tmux(const char *term) {
    // TMUX inherited by a terminal started from a pane says nothing of this
    // terminal; where tmux cannot be asked, it may be true.
    const char *tmux = std::getenv("TMUX");
    if (tmux != nullptr && *tmux != '\0' && check_tmux_pane() != tmux_pane_check::foreign)
        return true;
    return term != nullptr &&
           (std::strncmp(term, "tmux", 4) == 0 || std::strncmp(term, "screen", 6) == 0);
}

bool environment_inherits_multiplexer() {
    const char *tmux = std::getenv("TMUX");
    const char *sty = std::getenv("STY");
    return (tmux != nullptr && *tmux != '\0' && check_tmux_pane() == tmux_pane_check::foreign) ||
           (sty != nullptr && *sty != '\0');
}

query_plan plan_queries(const query_context &c) {
    query_plan plan;
    // The Linux console prints APC strings as text, has no sixel graphics
    // and no synchronized output, and answers none of these.
    const bool linux_console = c.term != nullptr && std::strcmp(c.term, "linux") == 0;
    // A pixel driver chosen by GRAPHICS_DRIVER needs no proof of support.
    plan.kitty = !linux_console && !c.inside_tmux && c.forced == 0;
    plan.sixel_limit = !linux_console && (c.forced == 0 || c.forced == driver_sixel);
    plan.sync = !linux_console;
    plan.version = !linux_console;
    plan.text_area = !c.size_known;
    return plan;
}

std::string query_bytes(const query_plan &plan) {
    std::string q;
    if (plan.kitty) q += services::seq::kitty_query;
    if (plan.sixel_limit) q += services::seq::sixel_limit_query;
    if (plan.sync) q += services::seq::sync_query;
    if (plan.version) q += services::seq::version_query;
    if (plan.text_area) q += services::seq::text_area_query;
    q += services::seq::da1_query; // every terminal answers DA1, so its reply ends the wait
    return q;
}

} // namespace graphics
