// What the tmux part of the graphics layer keeps for the run: one struct,
// a member of the layer's state (graphics/layer_state.h), touched only by
// the files of graphics/tmux/. Each piece says which thread may touch it;
// the pieces whose state is in a header of its own beside their code reach
// it through an accessor of that header (tmux/tmux_state.cpp).
// (What the guardian's stop and continuation handlers read is not here:
// sig_atomic_t variables of their own in tmux/passthrough_option.cpp.)
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

#include "graphics/detect/replies.h"
#include "graphics/tmux/command_state.h"
#include "graphics/tmux/outer_detect.h"
#include "graphics/tmux/pane_state.h"
#include "graphics/tmux/pane_view_state.h"
#include "graphics/tmux/passthrough_option.h"
#include "graphics/tmux/watch_state.h"

namespace graphics {

// What detection inside tmux keeps (tmux/outer_detect.cpp). Main thread
// only.
struct outer_detection {
    tmux_detection_record record; // the last detection, for termprobe
    // The rounds of the write in progress: tmux's own, then the outer
    // terminal's. Rounds of an earlier write that come late are not this
    // one's.
    unsigned asking = 0;
    std::vector<reply_round> rounds;
    // What the outer terminal told through passthrough in this run, kept:
    // it is asked once, not at every opening of the graphics screen, unless
    // the pane has another size since (xterm's sixel limit is the size of
    // its window when asked: kept, it would cut the screen of a larger one).
    terminal_replies learned;
    bool outer_learned = false;
    int learned_cols = 0, learned_rows = 0; // the pane's size when it told
};

// Everything the passthrough option's guardian needs, prepared before the
// fork: the child only reads it (after a fork of a program with threads
// only async-signal-safe calls are allowed, so no allocation there).
struct guardian_plan {
    std::string path;                    // tmux
    std::vector<char *> restore_argv;    // puts the option back as found (empty: leave it)
    std::vector<char *> on_argv;         // turns it on again after a stop
    std::vector<char *> clients_argv;    // lists the session's clients' terminals
    std::string pane_tty;                // the program's pane
    std::string death_bytes;             // for the pane's terminal after a death
    std::string client_death_bytes;      // for the clients' terminals, straight
    std::string clients_at_start;        // the clients' terminals when it started (record_clients)
    std::vector<std::string> argv_store; // the strings the argv point into
};

// What this program keeps of the pane's option between its enabling and
// its restoring (tmux/passthrough_option.cpp). Main thread only; the
// guardian reads `plan` in its own process after the fork.
struct passthrough_keeping {
    tmux_passthrough_state found; // the option as found by the last enabling
    pid_t guardian_pid = -1;      // the guardian (-1: none)
    int guardian_fd = -1;         // the write end of its command pipe (-1: none)
    guardian_plan plan;           // what the guardian does, prepared before the fork
};

// The tmux part's state. The watch comes last: at the end of the run it is
// stopped (its thread joined) before what its thread uses goes.
struct tmux_state {
    tmux_runner runner;          // the tmux found and whether it answers lately
    tmux_pane_facts pane;        // the pane of TMUX_PANE and whether it is ours
    outer_detection outer;       // detection through the pane
    published_view published;    // the pane's latest view
    passthrough_keeping keeping; // the pane's option and its guardian
    watch_state watch;           // the watch of the pane while the screen is open
};

// The tmux part of the layer's one state (graphics/layer_state.cpp).
tmux_state &tmux_part();

} // namespace graphics
