// The pane named by the environment, read once.
#include "graphics/tmux/pane.h"

#include <cstdlib>
#include <mutex>

namespace graphics {

namespace {

struct pane_variable {
    std::once_flag read; // the environment was read
    std::string id;      // TMUX_PANE then, "" without TMUX or TMUX_PANE
};

pane_variable pane;

bool set(const char *value) {
    return value != nullptr && *value != '\0';
}

} // namespace

const std::string &tmux_pane_id() {
    std::call_once(pane.read, [] {
        const char *id = std::getenv("TMUX_PANE");
        if (set(std::getenv("TMUX")) && set(id)) pane.id = id;
    });
    return pane.id;
}

} // namespace graphics
