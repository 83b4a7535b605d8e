#include "graphics/tmux/passthrough_option.h"

#include "graphics/detect/replies.h"
#include "graphics/detect/reply_router.h"
#include "graphics/tmux/command.h"
#include "graphics/tmux/pane.h"
#include "services/child_process.h"
#include "services/terminal.h"

namespace graphics {

tmux_passthrough_state tmux_passthrough_read() {
    tmux_passthrough_state state;
    if (!inside_tmux()) return state;
    const char *pane = tmux_pane_id().c_str();
    state.inside = true;
    state.readable = run_tmux({"show", "-pAv", "-t", pane, "allow-passthrough"}, state.effective);
    if (!state.readable)
        state.effective.clear();
    else
        run_tmux({"show", "-pv", "-t", pane, "allow-passthrough"}, state.own);
    return state;
}

bool tmux_passthrough_enable(std::string_view on_death) {
    passthrough_keeping &k = passthrough_keeping_part();
    if (k.guardian.fd >= 0) return true; // still on from the last time
    // A guardian of an earlier enabling still restoring puts back what it
    // found: that is the value to keep.
    if (k.guardian.pid < 0 || services::reap_by(k.guardian.pid, 0, nullptr))
        k.found = tmux_passthrough_read();
    k.guardian.pid = -1;
    if (!k.found.inside) return false;
    // Before 3.3 every pane passed wrapped strings through.
    if (!k.found.readable) return true;
    const bool change = k.found.effective != "on" && k.found.effective != "all";
    if (!guardian_start(change, k.found.own, on_death, k.guardian)) return false;
    k.found.changed = change;
    std::string ignored;
    if (!change ||
        run_tmux({"set", "-p", "-t", tmux_pane_id().c_str(), "allow-passthrough", "on"}, ignored))
        return true;
    tmux_passthrough_restore();
    return false;
}

void tmux_passthrough_kitty_shown() {
    guardian_kitty_shown(passthrough_keeping_part().guardian);
}

void tmux_passthrough_restore(bool after_output) {
    passthrough_keeping &k = passthrough_keeping_part();
    // tmux answers a DA1 itself once it has handled what came before it.
    // Keys typed meanwhile stay typed-ahead keys.
    if (after_output && k.found.changed && services::stdin_is_terminal())
        ask_terminal(query_bytes(0), {0}, nullptr, 1000);
    k.found.changed = false;
    guardian_end(k.guardian);
}

const tmux_passthrough_state &tmux_passthrough_found() {
    return passthrough_keeping_part().found;
}

} // namespace graphics
