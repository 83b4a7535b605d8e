#include "graphics/tmux/pane.h"

#include <cstdlib>
#include <mutex>

#include "graphics/tmux/pane_state.h"
#include "services/environment.h"

namespace graphics {

const std::string &tmux_pane_id() {
    tmux_pane_facts &pane = pane_facts_part();
    std::call_once(pane.read, [&pane] {
        if (services::variable_set("TMUX") && services::variable_set("TMUX_PANE"))
            pane.id = std::getenv("TMUX_PANE");
    });
    return pane.id;
}

} // namespace graphics
