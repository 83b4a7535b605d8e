#include "graphics/tmux/pane.h"

#include <cstdlib>
#include <mutex>

#include "graphics/tmux/pane_state.h"

namespace graphics {

namespace {

bool set(const char *value) {
    return value != nullptr && *value != '\0';
}

} // namespace

const std::string &tmux_pane_id() {
    tmux_pane_facts &pane = pane_facts_part();
    std::call_once(pane.read, [&pane] {
        const char *id = std::getenv("TMUX_PANE");
        if (set(std::getenv("TMUX")) && set(id)) pane.id = id;
    });
    return pane.id;
}

} // namespace graphics
