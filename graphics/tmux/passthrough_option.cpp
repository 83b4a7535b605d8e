// The pane's allow-passthrough option: read, turned on with its guardian
// started first, and put back.
#include "graphics/tmux/passthrough_option.h"

#include <climits>
#include <unistd.h>

#include "graphics/detect/replies.h"
#include "graphics/detect/reply_router.h"
#include "graphics/encode/kitty.h"
#include "graphics/tmux/clients.h"
#include "graphics/tmux/command.h"
#include "graphics/tmux/pane.h"
#include "graphics/tmux/passthrough_stop.h"
#include "services/child_process.h"
#include "services/terminal.h"

namespace graphics {

namespace {

// The guardian's plan: with `change`, the way back ("set -p" with the
// pane's own value as found, "set -pu" when it had none) and on again; what
// a death leaves to clean up.
void prepare(guardian_plan &plan, const tmux_passthrough_state &found, bool change,
             std::string_view on_death) {
    const std::string &pane = tmux_pane_id();
    if (change) {
        if (found.own.empty())
            plan.restore.set({"tmux", "set", "-pu", "-t", pane, "allow-passthrough"});
        else
            plan.restore.set({"tmux", "set", "-p", "-t", pane, "allow-passthrough", found.own});
        plan.on.set({"tmux", "set", "-p", "-t", pane, "allow-passthrough", "on"});
    }
    // The clients of every session that holds the pane's window.
    const std::string format = tmux_pane_clients_format(pane);
    if (!format.empty()) {
        plan.clients.set({"tmux", "list-clients", "-F", format});
        std::string clients;
        run_tmux({"list-clients", "-F", format.c_str()}, clients);
        plan.clients_at_start = record_clients(clients);
    }
    char tty[PATH_MAX];
    plan.pane_tty = ::ttyname_r(STDOUT_FILENO, tty, sizeof tty) == 0 ? tty : "";
    plan.death_bytes = on_death;
    plan.client_death_bytes = kitty_delete_ours();
}

} // namespace

tmux_passthrough_state tmux_passthrough_read() {
    tmux_passthrough_state state;
    if (!inside_tmux()) return state;
    const char *pane = tmux_pane_id().c_str();
    state.inside = true;
    if (!run_tmux({"show", "-pAv", "-t", pane, "allow-passthrough"}, state.effective)) {
        state.effective.clear();
        return state;
    }
    state.readable = true;
    run_tmux({"show", "-pv", "-t", pane, "allow-passthrough"}, state.own);
    return state;
}

bool tmux_passthrough_enable(std::string_view on_death) {
    passthrough_keeping &k = passthrough_keeping_part();
    if (k.guardian.to >= 0) return true; // still on from the last time
    // A guardian of an earlier enabling still at its restore (tmux was
    // slow then) puts back what it found: that is the value to keep.
    if (k.guardian.pid < 0 || services::reap_by(k.guardian.pid, 0, nullptr))
        k.found = tmux_passthrough_read();
    k.guardian.pid = -1;
    if (!k.found.inside) return false;
    // Before 3.3 every pane passed wrapped strings through.
    if (!k.found.readable) return true;
    const bool change = k.found.effective != "on" && k.found.effective != "all";
    guardian_plan plan; // the guardian's copy of it is the one used
    prepare(plan, k.found, change, on_death);
    if (!guardian_start(plan, k.guardian)) return false;
    k.found.changed = change;
    if (!change) return true;
    passthrough_stop_follow(k.guardian);
    std::string ignored;
    if (run_tmux({"set", "-p", "-t", tmux_pane_id().c_str(), "allow-passthrough", "on"}, ignored))
        return true;
    tmux_passthrough_restore();
    return false;
}

void tmux_passthrough_kitty_shown() {
    guardian_send(passthrough_keeping_part().guardian.to, -1, guardian_kitty);
}

void tmux_passthrough_restore(bool after_output) {
    passthrough_keeping &k = passthrough_keeping_part();
    // tmux answers a plain DA1 itself, in order with what came before it:
    // the answer says it has handled the output. Keys typed meanwhile stay
    // typed-ahead keys.
    if (after_output && k.found.changed && services::stdin_is_terminal())
        ask_terminal(query_bytes(0), {0}, nullptr, 1000);
    k.found.changed = false;
    if (k.guardian.to < 0) return;
    passthrough_stop_leave();
    guardian_end(k.guardian);
}

const tmux_passthrough_state &tmux_passthrough_found() {
    return passthrough_keeping_part().found;
}

} // namespace graphics
