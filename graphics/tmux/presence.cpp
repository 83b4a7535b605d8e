// The decision whether a multiplexer is between this program and the
// terminal, and tmux's word on its pane.
#include "graphics/tmux/presence.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "graphics/tmux/command.h"
#include "graphics/tmux/pane.h"

namespace graphics {

namespace {

bool variable_set(const char *name) {
    const char *v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

} // namespace

tmux_pane_check check_tmux_pane() {
    static int checked = -1; // the answer, once asked
    if (checked >= 0) return static_cast<tmux_pane_check>(checked);
    tmux_pane_check answer = tmux_pane_check::none;
    const std::string &pane = tmux_pane_id();
    if (!pane.empty()) {
        std::string pane_tty;
        char own[PATH_MAX];
        const bool own_known = ::ttyname_r(STDOUT_FILENO, own, sizeof own) == 0;
        if (!run_tmux({"display", "-p", "-t", pane.c_str(), "#{pane_tty}"}, pane_tty) ||
            pane_tty.empty())
            answer = tmux_pane_check::unknown;
        else if (own_known && pane_tty == own)
            answer = tmux_pane_check::ours;
        else
            answer = tmux_pane_check::foreign;
    }
    checked = static_cast<int>(answer);
    return answer;
}

multiplexer_signs environment_signs(const char *term) {
    multiplexer_signs s;
    s.tmux_variable = variable_set("TMUX");
    s.pane = check_tmux_pane();
    s.term_multiplexer = term != nullptr && (std::strncmp(term, "tmux", 4) == 0 ||
                                             std::strncmp(term, "screen", 6) == 0);
    s.screen_variable = variable_set("STY");
    return s;
}

multiplexer_verdict judge_multiplexer(const multiplexer_signs &s) {
    multiplexer_verdict v;
    v.tmux_pane = s.pane == tmux_pane_check::ours;
    // TMUX of a pane that is another terminal says nothing of this one;
    // where tmux cannot be asked, it may be true.
    const bool tmux_untested = s.tmux_variable && s.pane != tmux_pane_check::foreign;
    v.known = s.version_tmux || s.term_multiplexer || tmux_untested;
    const bool inherited =
        (s.tmux_variable && s.pane == tmux_pane_check::foreign) || s.screen_variable;
    v.possible = v.known || (inherited && !s.version_other);
    return v;
}

bool inside_tmux() {
    return check_tmux_pane() == tmux_pane_check::ours;
}

} // namespace graphics
