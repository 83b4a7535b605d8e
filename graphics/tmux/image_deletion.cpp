#include "graphics/tmux/image_deletion.h"

#include <utility>

#include "graphics/tmux/clients.h"
#include "graphics/tmux/clients_drained.h"

namespace graphics {

namespace {

// The deletion kept at the screen's opening (tmux_deletion_keep): written
// by the main thread before the watch starts, read by the watch's thread
// only while it runs.
std::string kept_deletion;

} // namespace

void tmux_deletion_keep(std::string bytes) {
    kept_deletion = std::move(bytes);
}

void tmux_delete_hidden_image(int stop_fd) {
    if (kept_deletion.empty()) return;
    const std::string clients =
        tmux_wait_clients_drained(deletion_room_ms, deletion_deadline_ms, stop_fd);
    write_to_image_clients(clients.data(), clients.size(), kept_deletion);
}

} // namespace graphics
