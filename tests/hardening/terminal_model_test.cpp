// The replay of a program's bytes that the ending tests judge by: it must
// see each way a terminal can be left broken.
#include "tests/hardening/terminal_player.h"

#include <gtest/gtest.h>

namespace hardening {
namespace {

// Replays the bytes of each row and expects an empty text from unsound() exactly where the row
// says sound. The wording is not compared, so a broken row passes whichever fault is named.
TEST(TerminalModel, SeesEachWayOfLeavingATerminalBroken) {
    // enter sets alternate_screen and cursor_hidden and leave clears both, so a row wrapped in the
    // two is judged by what stands between them.
    const std::string enter = "\x1b[?1049h\x1b[?25l";
    const std::string leave = "\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l";
    const std::string kitty_image = "\x1b_Ga=T,f=24,i=7,q=2,m=0;AAAA\x1b\\";
    const std::string kitty_delete = "\x1b_Ga=d,d=I,i=7,q=2\x1b\\";
    struct case_ {
        const char *what;
        std::string bytes;
        bool sound;
    };
    // A delete sent right after a chunk with m=1 is taken as the next chunk, so kitty_images stays
    // 1 and that row is unsound. In the row after it, CAN cuts off the second chunk, the chunk
    // with m=0 closes the transfer, and only then does the delete bring kitty_images to 0.
    const case_ cases[] = {
        {"nothing", "", true},
        {"entered and left", enter + "text" + leave, true},
        {"left the alternate screen only", enter + "\x1b[?1049l", false},
        {"cursor left hidden", enter + "\x1b[?1049l\x1b[0m", false},
        {"never left", enter, false},
        {"sixel cut off", enter + "\x1bP0;0;0q#1~~~" + leave, false},
        {"sixel cut off, closed by CAN ST", enter + "\x1bP0;0;0q#1~~" + "\x18\x1b\\" + leave, true},
        {"kitty image deleted", enter + kitty_image + kitty_delete + leave, true},
        {"kitty image left", enter + kitty_image + leave, false},
        {"kitty transfer cut between chunks",
         enter + "\x1b_Ga=T,i=7,q=2,m=1;AAAA\x1b\\" + kitty_delete + leave, false},
        {"kitty transfer cut and ended by an empty last chunk",
         enter + "\x1b_Ga=T,i=7,q=2,m=1;AAAA\x1b\\\x1b_Gm=1;AA\x18\x1b\\" + "\x1b_Gq=2,m=0;\x1b\\" +
             kitty_delete + leave,
         true},
        {"kitty query is no image", "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\", true},
        {"image after leaving", enter + leave + "\x1bP0;0;0q~\x1b\\", false},
        {"image after entering again", enter + leave + enter + "\x1bP0;0;0q~\x1b\\" + leave, true},
        {"wrapping left off", enter + "\x1b[?7l" + leave, false},
        {"wrapping off and on again", enter + "\x1b[?7l" + "\x1b[?7h" + leave, true},
        {"escape sequence cut off", enter + leave + "\x1b[?10", false},
        {"lone ESC at the end", "\x1b", false},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(unsound(replay_terminal(c.bytes)).empty(), c.sound)
            << unsound(replay_terminal(c.bytes));
    }
}

} // namespace
} // namespace hardening
