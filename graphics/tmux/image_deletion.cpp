#include "graphics/tmux/image_deletion.h"

#include <ctime>
#include <utility>

#include "graphics/tmux/clients.h"
#include "graphics/tmux/command.h"
#include "graphics/tmux/pane.h"
#include "services/monotonic_clock.h"

namespace graphics {

namespace {

// The deletion kept at the screen's opening (tmux_deletion_keep): written
// by the main thread before the watch starts, read by the watch's thread
// only while it runs.
std::string kept_deletion;

void sleep_ms(int ms) {
    timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
    while (::nanosleep(&t, &t) != 0) {
    }
}

} // namespace

void tmux_deletion_keep(std::string bytes) {
    kept_deletion = std::move(bytes);
}

long long tmux_written_to_clients() {
    const std::string condition = tmux_pane_client_condition(tmux_pane_id());
    std::string counts;
    if (condition.empty() ||
        !run_tmux({"list-clients", "-F", ("#{?" + condition + ",#{client_written},}").c_str()},
                  counts))
        return -1;
    long long sum = 0;
    each_output_line(counts, [&](std::string_view line) {
        long long n = 0;
        for (const char c : line)
            if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
        sum += n;
    });
    return sum;
}

void tmux_delete_hidden_image() {
    if (kept_deletion.empty()) return;
    const long long end_ns = services::monotonic_ns() + deletion_deadline_ms * 1'000'000LL;
    long long last = tmux_written_to_clients();
    int quiet_ms = 0;
    while (last >= 0 && quiet_ms < deletion_quiet_ms && services::monotonic_ns() < end_ns) {
        sleep_ms(deletion_look_every_ms);
        const long long now = tmux_written_to_clients();
        quiet_ms = now == last ? quiet_ms + deletion_look_every_ms : 0;
        last = now;
    }
    write_to_tmux_clients(kept_deletion);
}

} // namespace graphics
