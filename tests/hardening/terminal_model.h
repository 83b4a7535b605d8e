// A model of a terminal replayed over all that a program wrote: what state
// the bytes leave a terminal in, and whether they stop in the middle of
// something.
#pragma once

#include <string>
#include <string_view>

namespace hardening {

// What a terminal is left with after all these bytes: the state that an
// ending must undo, and whether the bytes stop in the middle of something.
struct terminal_state {
    bool alternate_screen = false;
    bool cursor_hidden = false;
    bool autowrap_off = false;        // ESC [ ? 7 l not undone
    bool in_string = false;           // a DCS/APC/OSC string still open at the end
    bool in_sequence = false;         // an escape or control sequence cut off at the end
    int strings_aborted = 0;          // strings ended by CAN or SUB
    int kitty_images = 0;             // kitty images sent and not deleted
    bool kitty_transfer_open = false; // a chunk with m=1 not followed by the last one
    bool image_after_leaving = false; // a DCS/APC image string on the main screen after a ?1049l
    int alternate_entries = 0;        // times ESC [ ? 1049 h was seen
};

terminal_state replay_terminal(std::string_view bytes);

// "" when the state is what a program must leave, else what is wrong.
std::string unsound(const terminal_state &s);

} // namespace hardening
