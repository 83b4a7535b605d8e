// The console's hold on the screen and keyboard: raw mode for the keyboard
// and clearing the screen.
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_sequences.h"
#include "services/terminfo_lookup.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace services {

void console_start() {
    if (stdin_is_terminal()) terminal_enter_raw();
}

void clear_screen() {
    if (!stdout_is_terminal()) return;
    // Looked up once: the terminal type does not change while we run.
    static const std::string sequence = [] {
        const char *term = std::getenv("TERM");
        std::string s = terminfo_lookup(term, {"clear"})[0];
        // A terminal type that terminfo does not know (but not "dumb", which
        // cannot clear) gets the ANSI home-and-erase.
        if (s.empty() && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0)
            s = seq::blank_text_screen;
        return s;
    }();
    write_bytes(sequence.data(), sequence.size());
}

} // namespace services
