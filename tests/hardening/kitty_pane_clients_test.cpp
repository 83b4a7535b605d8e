// ODDSUM's kitty image in a pane of a private tmux, as each client's played
// kitty terminal takes it: a second client with smaller cells shows it
// within the pane; behind a slow link (1,000 bytes a second) the pane goes
// out of sight while tmux is still passing an image on, and the image's
// deletion, which goes to the client's terminal around tmux, comes after
// the image string, never inside it (where the rest of the string would be
// shown as text).
#include "tests/hardening/programs.h"

#include <cstdint>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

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

// ODDSUM alone in a pane of `server`, on a played kitty terminal of
// `cols` x `rows` cells of `cw` x `ch` pixels, whose tmux client starts the
// session.
player_setup oddsum_in_tmux(const test_support::private_tmux &server, int cols, int rows, int cw,
                            int ch) {
    player_setup s = oddsum_on(kitty_reply);
    s.cols = cols;
    s.rows = rows;
    s.xpixel = cols * cw;
    s.ypixel = rows * ch;
    const std::string pane =
        "trap true INT QUIT TERM HUP; " + std::string(ODDSUM_BIN) + "; exec sleep 600";
    s.argv = {"/usr/bin/tmux", "-S", server.socket(), "-f", "/dev/null", "new-session", pane};
    s.secondary_reply = "\x1b[>41;379;0c";
    return s;
}

std::string base64_decoded(std::string_view text) {
    static const std::string letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        const std::size_t v = letters.find(c);
        if (v == std::string::npos) break;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xff);
        }
    }
    return out;
}

uint32_t big_endian(const std::string &b, std::size_t at) {
    uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The text cells that the first kitty image in `out` from `from` on covers
// on a terminal with cells of `cw` x `ch` pixels, as the kitty graphics
// protocol has it: the columns and rows its keys give (c=, r=), else as
// many as its pixels (from the PNG's header) fill. 0 x 0 for none.
std::pair<int, int> cells_covered(const std::string &out, std::size_t from, int cw, int ch) {
    const std::size_t at = out.find("\x1b_Ga=T", from);
    if (at == std::string::npos) return {0, 0};
    const std::size_t semicolon = out.find(';', at);
    if (semicolon == std::string::npos) return {0, 0};
    const std::string keys = out.substr(at + 3, semicolon - at - 3);
    const std::string png = base64_decoded(std::string_view(out).substr(semicolon + 1, 32));
    if (png.size() < 24) return {0, 0};
    int cols = (static_cast<int>(big_endian(png, 16)) + cw - 1) / cw;
    int rows = (static_cast<int>(big_endian(png, 20)) + ch - 1) / ch;
    std::stringstream each(keys);
    for (std::string key; std::getline(each, key, ',');) {
        if (key.rfind("c=", 0) == 0) cols = std::stoi(key.substr(2));
        if (key.rfind("r=", 0) == 0) rows = std::stoi(key.substr(2));
    }
    return {cols, rows};
}

} // namespace

TEST(OddsumInTmuxKittyClients, EachClientShowsTheImageWithinThePaneInItsOwnCells) {
    test_support::private_tmux server;
    terminal_player p(oddsum_in_tmux(server, 80, 24, 10, 20));
    ASSERT_TRUE(enter_values(p, "5", "25")) << p.output();
    p.type(" ");
    ASSERT_TRUE(p.wait_for(image_start(kitty_reply), 20000)) << "no image through tmux";
    p.pump(2000);

    // A second kitty, of the same cells but smaller ones (9 x 18 pixels),
    // attached to the session: its arrival shows the picture there too.
    player_setup second = oddsum_on(kitty_reply);
    second.xpixel = 80 * 9;
    second.ypixel = 24 * 18;
    second.argv = {"/usr/bin/tmux", "-S", server.socket(), "-f", "/dev/null", "attach"};
    second.secondary_reply = "\x1b[>41;379;0c";
    terminal_player q(second);
    const std::size_t first_at = p.output().size();
    ASSERT_TRUE(q.wait_for(image_start(kitty_reply), 20000)) << "not shown to the second";
    p.pump(1000);
    q.pump(1000);

    std::stringstream size(server.run("display -p -t %0 '#{pane_width} #{pane_height}'"));
    int pane_cols = 0, pane_rows = 0;
    size >> pane_cols >> pane_rows;
    ASSERT_GT(pane_cols, 0);
    // On the terminal it was made for, the image covers the pane's width
    // exactly (a kitty image keeps no row free).
    EXPECT_EQ(cells_covered(p.output(), first_at, 10, 20), std::make_pair(pane_cols, pane_rows));
    // On the other, within the pane too (not over tmux's status line).
    const std::pair<int, int> there = cells_covered(q.output(), 0, 9, 18);
    EXPECT_GT(there.first, 0);
    EXPECT_LE(there.first, pane_cols);
    EXPECT_LE(there.second, pane_rows);
}

TEST(OddsumInTmuxSlowLink, DeletionAfterTheImageTmuxStillPassesOn) {
    test_support::private_tmux server;
    terminal_player p(oddsum_in_tmux(server, 120, 50, 10, 20));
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
        EXPECT_FALSE(inside_an_apc(out, d)) << "the deletion inside an image string, "
                                            << d - out.rfind("\x1b_G", d - 1) << " bytes into it";
    // The image itself came whole: its last chunk ended.
    EXPECT_NE(out.find("m=0;", image), std::string::npos);
}

// A client whose terminal is another tmux attaches while the picture is up,
// and that terminal's name says nothing of it (xterm-256color, the outer
// tmux's default-terminal in many configurations): that tmux takes an APC
// string for its pane's title, so no image (nor kitty query) may reach it,
// before or after a window switch that shows the picture again.
TEST(OddsumInTmuxKittyClients, AMultiplexerAttachingLaterGetsNoApcString) {
    test_support::private_tmux server;
    terminal_player p(oddsum_in_tmux(server, 80, 24, 10, 20));
    ASSERT_TRUE(enter_values(p, "5", "25")) << p.output();
    p.type(" ");
    ASSERT_TRUE(p.wait_for(image_start(kitty_reply), 20000)) << "no image through tmux";
    p.pump(2000);

    // The outer tmux as its client's terminal: tmux 3.3a's own replies.
    player_setup outer;
    outer.env = environment("TERM=xterm-256color");
    outer.argv = {"/usr/bin/tmux", "-S", server.socket(), "-f", "/dev/null", "attach"};
    outer.reply = "\x1b[?1;2c";
    outer.secondary_reply = "\x1b[>84;0;0c";
    outer.version_reply = "\x1bP>|tmux 3.3a\x1b\\";
    terminal_player q(outer);
    for (int i = 0; i < 100 && server.run("list-clients -F x").size() < 3; ++i)
        q.pump(100);
    ASSERT_EQ(server.run("list-clients -F x"), "x\nx") << "the second client attached";
    q.pump(3000);
    p.pump(500);
    server.run("new-window -d");
    server.run("next-window");
    q.pump(1500);
    server.run("previous-window");
    q.pump(3000);
    p.pump(500);
    const std::size_t apc = q.output().find("\x1b_G");
    EXPECT_EQ(apc, std::string::npos) << "an APC string went to the tmux around tmux: "
                                      << q.output().substr(apc == std::string::npos ? 0 : apc, 24);
}

// The tmux that ODDSUM found on PATH is gone once the picture is up (an
// upgrade under way, a PATH entry removed): what it needs of tmux after the
// start is in hand, so a window switch still takes the picture away and the
// switch back shows it again.
TEST(OddsumInTmuxKittyClients, TheTmuxOnPathGoneAfterThePictureStillFollowsSwitches) {
    test_support::private_tmux server;
    const std::string bin = server.file("bin");
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    ASSERT_EQ(symlink("/usr/bin/tmux", (bin + "/tmux").c_str()), 0);
    player_setup s = oddsum_in_tmux(server, 80, 24, 10, 20);
    for (std::string &e : s.env)
        if (e.rfind("PATH=", 0) == 0) e = "PATH=" + bin;
    terminal_player p(s);
    ASSERT_TRUE(enter_values(p, "5", "25")) << p.output();
    p.type(" ");
    ASSERT_TRUE(p.wait_for(image_start(kitty_reply), 20000)) << "no image through tmux";
    p.pump(2000);
    ASSERT_EQ(unlink((bin + "/tmux").c_str()), 0);

    for (int round = 0; round < 2; ++round) {
        std::size_t at = p.output().size();
        server.run(round == 0 ? "new-window" : "next-window");
        EXPECT_TRUE(p.wait_for("\x1b_Ga=d", 10000, at))
            << "switch " << round << ": the picture stays over the other window";
        at = p.output().size();
        server.run("previous-window");
        EXPECT_TRUE(p.wait_for(image_start(kitty_reply), 10000, at))
            << "switch " << round << ": the picture not shown again";
    }
}

} // namespace hardening
