// ODDSUM in a private tmux whose client is on a played kitty terminal that
// reads 1,000 bytes a second (a slow link): the pane goes out of sight
// while tmux is still passing an image on, and the image's deletion, which
// goes to the client's terminal around tmux, comes after the image string,
// never inside it (where the rest of the string would be shown as text).
#include "tests/hardening/programs.h"

#include "tests/support/private_tmux.h"

namespace hardening {
namespace {

// Whether the string at `at` begins inside an APC string opened before it
// and not yet ended (ST) there.
bool inside_an_apc(const std::string &out, std::size_t at) {
    const std::size_t opened = out.rfind("\x1b_", at == 0 ? 0 : at - 1);
    if (opened == std::string::npos || opened >= at) return false;
    const std::size_t ended = out.find("\x1b\\", opened);
    return ended == std::string::npos || ended >= at;
}

} // namespace

TEST(OddsumInTmuxSlowLink, DeletionAfterTheImageTmuxStillPassesOn) {
    test_support::private_tmux server;
    player_setup s = oddsum_on(kitty_reply);
    s.cols = 120;
    s.rows = 50;
    s.xpixel = 1200;
    s.ypixel = 1000;
    const std::string pane =
        "trap true INT QUIT TERM HUP; " + std::string(ODDSUM_BIN) + "; exec sleep 600";
    s.argv = {"/usr/bin/tmux", "-S", server.socket(), "-f", "/dev/null", "new-session", pane};
    s.secondary_reply = "\x1b[>41;379;0c";
    terminal_player p(s);
    ASSERT_TRUE(enter_values(p, "5", "25")) << p.output();
    std::size_t at = p.output().size();
    p.type(" ");
    ASSERT_TRUE(p.wait_for(image_start(kitty_reply), 20000, at)) << "no image through tmux";
    // A neighbour pane, so that a zoom redraws the picture's pane.
    server.run("split-window -d -h -t %0 'exec sleep 600'");
    p.pump(3000);

    // The link slows down; the zoom's whole showing goes to tmux at once
    // and waits in tmux's buffer for the terminal.
    p.read_at_most(1000);
    at = p.output().size();
    server.run("resize-pane -Z -t %0");
    ASSERT_TRUE(p.wait_for(image_start(kitty_reply), 20000, at)) << "not shown after the zoom";
    const std::size_t image = p.output().find(image_start(kitty_reply), at);
    // The pane out of sight while tmux still holds most of the image.
    server.run("new-window 'exec sleep 600'");
    ASSERT_TRUE(p.wait_for("\x1b_Ga=d", 60000, image)) << "the image not deleted";
    p.read_at_most(0);
    p.pump(1000);
    const std::string &out = p.output();
    for (std::size_t d = out.find("\x1b_Ga=d", image); d != std::string::npos;
         d = out.find("\x1b_Ga=d", d + 1))
        EXPECT_FALSE(inside_an_apc(out, d))
            << "the deletion inside an image string, " << d - out.rfind("\x1b_G", d - 1)
            << " bytes into it";
    // The image itself came whole: its last chunk ended.
    EXPECT_NE(out.find("m=0;", image), std::string::npos);
}

} // namespace hardening
