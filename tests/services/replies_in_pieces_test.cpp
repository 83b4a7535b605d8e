// Replies to the terminal's queries that come in pieces, before or after
// the wait for them ended, read by the console on a real terminal (a
// pseudo-terminal): no piece is a key, the reply is taken whole, and the
// keys typed after it are keys.
#include "tests/support/terminal_player.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using test_support::terminal_player;

// The terminal's answers: each kind of reply, then the DA1 reply that ends
// every answer. `cuts` are the places a slow link cuts it: after the ESC,
// after the introducer, in the middle of the parameters.
struct reply_kind {
    const char *what;
    std::string reply;
    std::vector<std::size_t> cuts;
};

const std::string da1 = "\x1b[?62;4;22c";

const std::vector<reply_kind> &reply_kinds() {
    static const std::vector<reply_kind> kinds = {
        {"DA1", da1, {1, 2, 3, 7}},
        {"window size", "\x1b[4;480;800t" + da1, {1, 2, 4, 7}},
        {"cell size", "\x1b[6;20;10t" + da1, {2, 5, 6}},
        {"XTVERSION", "\x1bP>|kitty(0.26.5)\x1b\\" + da1, {1, 2, 9, 18, 19}},
        {"kitty", "\x1b_Gi=31;OK\x1b\\" + da1, {1, 2, 6, 11}},
        {"DECRQSS", "\x1bP1$r0m\x1b\\" + da1, {2, 5}},
    };
    return kinds;
}

// How the reply comes: `commands` ask the terminal (the probe's "ask",
// "due" and "sleep") before the key wait.
struct timing {
    const char *what;
    std::vector<std::string> commands;
    int delay_ms; // the reply's first piece after the query
};

// Keys typed once every piece is in: Up and a letter.
const char typed[] = "\x1b[Ax";
const std::string keys_read = "key 0\r\nkey 72\r\nkey 120\r\n";

struct piece_case {
    std::string what;
    std::vector<std::string> commands;
    test_support::player_setup setup;
    std::string keys;  // what the key reads write
    std::string taken; // the replies taken, ESC as ^[
};

std::string shown(const std::string &bytes) {
    std::string out;
    for (const char c : bytes)
        out += c == '\x1b' ? std::string("^[") : std::string(1, c);
    return out;
}

// The replies as the terminal sends them, one answer per query: the kind
// first (taken whole), then DA1.
std::string taken_of(const reply_kind &k, int answers) {
    std::string one = shown(k.reply);
    const std::size_t da1_at = one.rfind(shown(da1));
    if (da1_at > 0) one.insert(da1_at, "|");
    std::string all;
    for (int i = 0; i < answers; ++i)
        all += one + "|";
    return all;
}

void run_case(const piece_case &c) {
    SCOPED_TRACE(c.what);
    test_support::player_setup setup = c.setup;
    setup.argv = {CONSOLE_PROBE, "raw"};
    setup.argv.insert(setup.argv.end(), c.commands.begin(), c.commands.end());
    setup.argv.emplace_back("text:ready");
    setup.argv.emplace_back("flush");
    for (std::size_t at = c.keys.find("key"); at != std::string::npos;
         at = c.keys.find("key", at + 1))
        setup.argv.emplace_back("key");
    setup.argv.emplace_back("taken");
    setup.env = {"TERM=xterm", "LANG=C", "PATH=/usr/bin:/bin"};
    terminal_player p(setup);
    ASSERT_TRUE(p.wait_for("ready", 10000)) << shown(p.output());
    for (int waited = 0; p.replies_pending() > 0 && waited < 10000; waited += 20)
        p.pump(20);
    ASSERT_EQ(p.replies_pending(), 0u);
    p.type(typed);
    const int status = p.wait_exit(15000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::size_t ready = p.output().find("ready");
    ASSERT_NE(ready, std::string::npos);
    EXPECT_EQ(shown(p.output().substr(ready)), shown("ready" + c.keys + "taken " + c.taken));
}

// The cases, run a few at a time: each waits mostly for its terminal.
void run_all(const std::vector<piece_case> &cases) {
    constexpr std::size_t at_once = 8;
    for (std::size_t first = 0; first < cases.size(); first += at_once) {
        std::vector<std::thread> runs;
        for (std::size_t i = first; i < std::min(cases.size(), first + at_once); ++i)
            runs.emplace_back([&cases, i] { run_case(cases[i]); });
        for (std::thread &t : runs)
            t.join();
    }
}

piece_case make_case(const reply_kind &k, std::size_t cut, int gap, const timing &t, int answers,
                     std::string keys) {
    piece_case c;
    c.what = std::string(k.what) + ", cut after " + std::to_string(cut) + " bytes, " +
             std::to_string(gap) + " ms apart, " + t.what;
    c.commands = t.commands;
    c.setup.reply = k.reply;
    c.setup.reply_delay_ms = t.delay_ms;
    c.setup.reply_split_at = cut;
    c.setup.reply_split_gap_ms = gap;
    c.keys = std::move(keys);
    c.taken = taken_of(k, answers);
    return c;
}

// A terminal that answers: its reply comes in two pieces, 60 ms, 500 ms or
// 1.5 s apart, each piece after the wait for it ended (the terminal
// answered the first query in time, the next is asked with 300 ms only,
// as after a detection that got nothing in time) or the first piece in
// time and the rest after. Whatever the cut, nothing is typed, the replies
// are taken whole, and the keys typed after them are keys.
TEST(RepliesInPieces, NoPieceIsAKey) {
    const std::vector<timing> timings = {
        {"late", {"ask:2000", "ask:300"}, 600},
        {"its rest late", {"ask:300"}, 150},
    };
    std::vector<piece_case> cases;
    for (const reply_kind &k : reply_kinds())
        for (const std::size_t cut : k.cuts)
            for (const int gap : {60, 500, 1500}) {
                cases.push_back(make_case(k, cut, gap, timings[0], 2, keys_read));
                if (gap == 500) cases.push_back(make_case(k, cut, gap, timings[1], 1, keys_read));
            }
    run_all(cases);
}

// A terminal that has not answered yet (its first query got nothing at
// all) answers the next one late, within a few seconds of the first
// query's due time: so late a reply may still come, and nothing tells the
// Esc key from a reply cut after its ESC (Alt+[ from one cut after ESC [)
// but the next byte. Whatever the cut, no piece is a key and the reply is
// taken whole.
TEST(RepliesInPieces, SilentOnceThenLate) {
    const timing silent_once = {
        "after a query that got nothing", {"due:300", "sleep:500", "ask:300"}, 800};
    std::vector<piece_case> cases;
    for (const reply_kind &k : reply_kinds())
        for (const std::size_t cut : k.cuts)
            for (const int gap : {60, 500})
                cases.push_back(make_case(k, cut, gap, silent_once, 1, keys_read));
    run_all(cases);
}

} // namespace

// A long reply that nothing asked for and that never ends, coming in many
// small pieces a few milliseconds apart: together they take far longer than
// a key sequence's wait, but each comes well within it, so the reply is
// still arriving and none of its bytes is a key. Once no more comes it is
// dropped, and the key typed after it is a key.
TEST(RepliesInPieces, LongUnaskedReplyIsNoKey) {
    test_support::player_setup setup;
    setup.argv = {CONSOLE_PROBE, "raw", "text:ready", "flush", "key", "taken"};
    setup.env = {"TERM=xterm", "LANG=C", "PATH=/usr/bin:/bin"};
    terminal_player p(setup);
    ASSERT_TRUE(p.wait_for("ready", 10000)) << shown(p.output());
    p.type("\x1b[?1");
    for (int piece = 0; piece < 60; ++piece) {
        p.type("1111");
        p.pump(5);
    }
    p.pump(300); // no more of it comes: a reply broken off
    p.type("x");
    const int status = p.wait_exit(15000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::size_t ready = p.output().find("ready");
    ASSERT_NE(ready, std::string::npos);
    EXPECT_EQ(shown(p.output().substr(ready)), shown("readykey 120\r\ntaken "));
}
