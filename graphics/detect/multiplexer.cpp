// The multiplexer rule and the decision whether one is between this
// program and the terminal.
#include "graphics/detect/multiplexer.h"

#include "services/environment.h"

namespace graphics {

bool names_multiplexer(std::string_view name) {
    return name.substr(0, 4) == "tmux" || name.substr(0, 6) == "screen";
}

multiplexer_signs environment_signs(const char *term, tmux_pane_check pane) {
    multiplexer_signs s;
    s.tmux_variable = services::variable_set("TMUX");
    s.pane = pane;
    s.term_multiplexer = term != nullptr && names_multiplexer(term);
    s.screen_variable = services::variable_set("STY");
    return s;
}

multiplexer_verdict judge_multiplexer(const multiplexer_signs &s) {
    multiplexer_verdict v;
    v.tmux_pane = s.pane == tmux_pane_check::ours;
    // TMUX of a pane that is another terminal, or of a server that is gone,
    // says nothing of this one; where tmux cannot be asked, it may be true.
    const bool tmux_untested =
        s.tmux_variable && s.pane != tmux_pane_check::foreign && s.pane != tmux_pane_check::gone;
    v.known = s.version_tmux || s.term_multiplexer || tmux_untested;
    const bool inherited =
        (s.tmux_variable && s.pane == tmux_pane_check::foreign) || s.screen_variable;
    v.possible = v.known || (inherited && !s.version_other);
    return v;
}

} // namespace graphics
