// Terminal bytes to PC key codes.
#include "services/key_decoder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using codes = std::vector<uint8_t>;

// Everything the bytes give once no more bytes come.
codes decode_all(services::key_decoder &d, const std::string &bytes) {
    codes out;
    d.feed(bytes.data(), bytes.size());
    while (d.next(out, false)) {
    }
    while (d.pending())
        d.next(out, true);
    return out;
}

// The same bytes arriving one at a time, each decoded as far as it goes
// before the next comes.
codes decode_bytewise(services::key_decoder &d, const std::string &bytes) {
    codes out;
    for (char b : bytes) {
        d.feed(&b, 1);
        while (d.next(out, false)) {
        }
    }
    while (d.pending())
        d.next(out, true);
    return out;
}

struct key_case {
    const char *what;
    std::string bytes;
    codes expected;
};

const std::vector<key_case> &key_cases() {
    static const std::vector<key_case> cases = {
        {"letter", "a", {'a'}},
        {"Enter CR", "\r", {13}},
        {"Enter LF", "\n", {13}},
        {"Enter CR LF", "\r\n", {13}},
        {"two Enters CR LF", "1\r\n2\r\n", {'1', 13, '2', 13}},
        {"LF CR is two Enters", "\n\r", {13, 13}},
        {"CR CR LF", "\r\r\n", {13, 13}},
        {"CR, key, LF", "\ra\n", {13, 'a', 13}},
        {"Backspace DEL", "\x7f", {8}},
        {"Backspace BS", "\b", {8}},
        {"Tab", "\t", {9}},
        {"Ctrl+A", "\x01", {1}},
        {"Ctrl+Z", "\x1a", {26}},
        {"Ctrl+@", std::string(1, '\0'), {0, 3}},
        {"Up", "\x1b[A", {0, 72}},
        {"Down SS3", "\x1bOB", {0, 80}},
        {"Right", "\x1b[C", {0, 77}},
        {"Left SS3", "\x1bOD", {0, 75}},
        {"Home", "\x1b[H", {0, 71}},
        {"End", "\x1bOF", {0, 79}},
        {"Home VT220", "\x1b[1~", {0, 71}},
        {"End rxvt", "\x1b[8~", {0, 79}},
        {"Insert", "\x1b[2~", {0, 82}},
        {"Delete", "\x1b[3~", {0, 83}},
        {"Page Up", "\x1b[5~", {0, 73}},
        {"Page Down", "\x1b[6~", {0, 81}},
        {"F1", "\x1bOP", {0, 59}},
        {"F4", "\x1bOS", {0, 62}},
        {"F1 rxvt", "\x1b[11~", {0, 59}},
        {"F1 Linux console", "\x1b[[A", {0, 59}},
        {"F5", "\x1b[15~", {0, 63}},
        {"F6", "\x1b[17~", {0, 64}},
        {"F10", "\x1b[21~", {0, 68}},
        {"F11", "\x1b[23~", {0, 133}},
        {"F12", "\x1b[24~", {0, 134}},
        {"Shift+F1", "\x1b[1;2P", {0, 84}},
        {"Ctrl+F1", "\x1b[1;5P", {0, 94}},
        {"Alt+F1", "\x1b[1;3P", {0, 104}},
        {"Shift+F5", "\x1b[15;2~", {0, 88}},
        {"Ctrl+F10", "\x1b[21;5~", {0, 103}},
        {"Alt+F10", "\x1b[21;3~", {0, 113}},
        {"Ctrl+Shift+F3", "\x1b[1;6R", {0, 96}},
        {"Ctrl+F12", "\x1b[24;5~", {0, 138}},
        {"Shift+Up", "\x1b[1;2A", {0, 72}},
        {"Ctrl+Up", "\x1b[1;5A", {0, 141}},
        {"Ctrl+Left", "\x1b[1;5D", {0, 115}},
        {"Alt+Right", "\x1b[1;3C", {0, 157}},
        {"Ctrl+Delete", "\x1b[3;5~", {0, 147}},
        {"Shift+Tab", "\x1b[Z", {0, 15}},
        {"Alt+q", "\x1bq", {0, 16}},
        {"Alt+Q", "\x1bQ", {0, 16}},
        {"Alt+a",
         "\x1b"
         "a",
         {0, 30}},
        {"Alt+z", "\x1bz", {0, 44}},
        {"Alt+m", "\x1bm", {0, 50}},
        {"Alt+1",
         "\x1b"
         "1",
         {0, 120}},
        {"Alt+Backspace", "\x1b\x7f", {0, 14}},
        {"Esc alone", "\x1b", {27}},
        {"Esc then Up", "\x1b\x1b[A", {27, 0, 72}},
        {"Alt+[ alone", "\x1b[", {0, 26}},
        {"Alt+O alone", "\x1bO", {0, 24}},
        {"Alt+P alone", "\x1bP", {0, 25}},
        {"keys in a row", "ab\x1b[Ac\r", {'a', 'b', 0, 72, 'c', 13}},
        {"unknown CSI", "\x1b[99~x", {0, 0, 'x'}},
        {"unknown CSI with modifier", "\x1b[1;5Xx", {0, 0, 'x'}},
        {"unknown SS3", "\x1bOjx", {0, 0, 'x'}},
        {"DA1 reply", "\x1b[?62;4;22cx", {'x'}},
        {"window size reply", "\x1b[4;600;800tx", {'x'}},
        {"kitty reply", "\x1b_Gi=31;OK\x1b\\x", {'x'}},
        {"DCS reply", "\x1bP>|XTerm(390)\x1b\\x", {'x'}},
        {"OSC reply ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07x", {'x'}},
        {"cut CSI", "\x1b[1;5", {0, 0}},
        {"cut APC", "\x1b_Gi=31;O", {}},
        {"CSI broken by a key", "\x1b[1\x01", {0, 0, 1}},
        {"UTF-8 with a code page 437 code", "\xc3\xbc", {129}},
        {"UTF-8 sharp s", "\xc3\x9f", {225}},
        {"UTF-8 without one",
         "\xe2\x82\xac"
         "x",
         {0, 0, 'x'}},
        {"UTF-8 four bytes",
         "\xf0\x9f\x98\x80"
         "x",
         {0, 0, 'x'}},
        {"UTF-8 cut", "\xe2\x82", {0, 0}},
        {"stray continuation byte", "\x80x", {0, 0, 'x'}},
        // Every key press gives codes: one without a PC code (a character
        // outside code page 437, an unknown key) gives 0 then 0; a
        // terminal's reply to a query gives nothing.
        {"UTF-8 o double acute", "\xc5\x91", {0, 0}},
        {"UTF-8 CJK", "\xe6\x97\xa5", {0, 0}},
        {"Alt with a character without a code", "\x1b\xe2\x82\xac", {0, 0}},
        {"Alt with a key without a scan code", "\x1b!", {0, 0}},
        {"F13 rxvt", "\x1b[25~", {0, 0}},
        {"keypad 0 in application mode", "\x1bOp", {0, 0}},
        {"kitty keyboard protocol key", "\x1b[97;5u", {0, 0}},
        {"Shift+Insert rxvt, cut off", "\x1b[2$", {0, 0}},
        {"UTF-8 broken by a key", "\xe2\x82x", {0, 0, 'x'}},
        {"XTSMGRAPHICS reply", "\x1b[?2;0;1000;1000Sx", {'x'}},
        {"DECRQM reply", "\x1b[?2026;2$yx", {'x'}},
        {"DA2 reply", "\x1b[>41;390;0cx", {'x'}},
        {"cursor position reply", "\x1b[24;80Rx", {'x'}},
        {"status reply", "\x1b[0nx", {'x'}},
        {"cell size reply", "\x1b[6;20;10tx", {'x'}},
        {"cut DA1 reply", "\x1b[?62;4", {}},
        {"cut DCS reply", "\x1bP>|XTe", {}},
        {"all detection replies in one read",
         "\x1b_Gi=31;OK\x1b\\\x1b[?2;0;1000;1000S\x1b[?2026;2$y\x1b[4;600;800t"
         "\x1bP>|XTerm(390)\x1b\\\x1b[?62;4;22c",
         {}},
    };
    return cases;
}

TEST(KeyDecoder, BytesToCodes) {
    for (const key_case &c : key_cases()) {
        SCOPED_TRACE(c.what);
        services::key_decoder d("xterm");
        EXPECT_EQ(decode_all(d, c.bytes), c.expected);
        EXPECT_FALSE(d.pending());
    }
}

// Bytes of one key may come in separate reads: without a timeout the
// decoder waits for the rest instead of splitting the key.
TEST(KeyDecoder, SequenceSplitAcrossReads) {
    for (const key_case &c : key_cases()) {
        SCOPED_TRACE(c.what);
        services::key_decoder d("xterm");
        EXPECT_EQ(decode_bytewise(d, c.bytes), c.expected);
    }
}

TEST(KeyDecoder, WaitsForTheRestUntilTimeout) {
    services::key_decoder d("xterm");
    codes out;
    d.feed("\x1b", 1);
    EXPECT_FALSE(d.next(out, false)); // a lone ESC may start a sequence
    d.feed("[1;5", 4);
    EXPECT_FALSE(d.next(out, false));
    EXPECT_TRUE(out.empty());
    d.feed("A", 1);
    EXPECT_TRUE(d.next(out, false));
    EXPECT_EQ(out, (codes{0, 141}));

    out.clear();
    d.feed("\x1b", 1);
    EXPECT_FALSE(d.next(out, false));
    EXPECT_TRUE(d.next(out, true)); // nothing more came: the Esc key
    EXPECT_EQ(out, (codes{27}));
    EXPECT_FALSE(d.next(out, true)); // nothing left
}

// The sequences terminfo names for the terminal come first: on a VT52, ESC A
// is Up and ESC P is F1, where elsewhere they are Alt+A and Alt+P.
TEST(KeyDecoder, TerminfoSequencesOfTheTerminal) {
    services::key_decoder vt52("vt52");
    services::key_decoder plain(nullptr);
    EXPECT_EQ(decode_all(vt52, "\x1b"
                               "A"),
              (codes{0, 72}));
    EXPECT_EQ(decode_all(vt52, "\x1bP"), (codes{0, 59}));
    EXPECT_EQ(decode_all(vt52, "\x1b?x"), (codes{0, 67})); // kf9
    EXPECT_EQ(decode_all(plain, "\x1b"
                                "A"),
              (codes{0, 30}));
    EXPECT_EQ(decode_all(plain, "\x1bP"), (codes{0, 25}));
    // An unknown terminal type still has the general forms.
    services::key_decoder unknown("no-such-terminal");
    EXPECT_EQ(decode_all(unknown, "\x1b[A"), (codes{0, 72}));
}

} // namespace

namespace {

std::vector<std::string> replies_seen;

void collect_reply(std::string_view reply) {
    replies_seen.emplace_back(reply);
}

} // namespace

// Replies to terminal queries go whole to the reply sink, keys between them
// stay keys; a reply's start is known as incomplete (to be held), a key's is
// not.
TEST(KeyDecoder, RepliesGoToTheSink) {
    services::key_decoder d;
    d.set_reply_sink(collect_reply);
    replies_seen.clear();
    EXPECT_EQ(
        decode_bytewise(d, "a\x1b[?62;4c\x1b[A\x1b_Gi=31;OK\x1b\\b\x1b]0;t\x07\x1bP>|x\x1b\\"),
        (codes{'a', 0, 72, 'b'}));
    EXPECT_EQ(replies_seen, (std::vector<std::string>{"\x1b[?62;4c", "\x1b_Gi=31;OK\x1b\\",
                                                      "\x1b]0;t\x07", "\x1bP>|x\x1b\\"}));
}

// A reply that leaves its string open never swallows what follows: an ESC
// that is not ST begins the next reply, CAN and SUB cancel the string, and a
// key that is a control character ends it and stays a key. The 8-bit
// introducers (and ST after an 8-bit introducer) are read as their 7-bit
// forms, never as keys. A reply cut right after its ESC or ESC [ is known as
// the possible start of one.
TEST(KeyDecoder, BrokenAndEightBitRepliesAreNoKeys) {
    struct broken_case {
        const char *what;
        std::string bytes;
        codes keys;
        std::vector<std::string> replies;
    };
    const std::vector<broken_case> cases = {
        {"APC open, then DA1", "\x1b_Gi=31;OK\x1b[?62;4c", {}, {"\x1b_Gi=31;OK", "\x1b[?62;4c"}},
        {"DCS open, then Enter and a key", "\x1bP>|xterm\rq", {13, 'q'}, {"\x1bP>|xterm"}},
        {"OSC cancelled by CAN",
         "\x1b]11;rgb:0\x18"
         "a",
         {'a'},
         {"\x1b]11;rgb:0\x18"}},
        {"OSC open, then Backspace", "\x1b]11;rgb\x7f", {8}, {"\x1b]11;rgb"}},
        {"APC open at the end, then Esc", "\x1b_Gi=31\x1b", {27}, {"\x1b_Gi=31"}},
        {"8-bit CSI DA1", "\x9b?62;4c", {}, {"\x1b[?62;4c"}},
        {"8-bit APC and ST", "\x9fGi=31;OK\x9cx", {'x'}, {"\x1b_Gi=31;OK\x1b\\"}},
        {"8-bit DCS and 7-bit ST", "\x90>|k(1)\x1b\\", {}, {"\x1bP>|k(1)\x1b\\"}},
        {"8-bit PM and ST",
         "\x9eno key\x9c"
         "a",
         {'a'},
         {"\x1b^no key\x1b\\"}},
        {"8-bit SOS and ST", "\x98text\x9c", {}, {"\x1bXtext\x1b\\"}},
        {"8-bit OSC ended by BEL",
         "\x9d"
         "11;rgb:0/0/0\x07",
         {},
         {"\x1b]11;rgb:0/0/0\x07"}},
    };
    for (const broken_case &c : cases) {
        for (const bool bytewise : {false, true}) {
            services::key_decoder d("xterm");
            d.set_reply_sink(collect_reply);
            replies_seen.clear();
            const codes keys = bytewise ? decode_bytewise(d, c.bytes) : decode_all(d, c.bytes);
            EXPECT_EQ(keys, c.keys) << c.what << (bytewise ? ", byte by byte" : "");
            EXPECT_EQ(replies_seen, c.replies) << c.what << (bytewise ? ", byte by byte" : "");
        }
    }
}

using kind = services::key_decoder::pending_kind;

// What bytes that wait for more can still become: only a reply's rest (held
// long: no key begins so), a key's or a reply's (ESC alone: time tells), a
// reply's unless a key was cut off (a control sequence with parameters that
// a key begins the same way), or only a key's.
TEST(KeyDecoder, WhatIncompleteBytesCanBecome) {
    struct kind_case {
        std::string bytes;
        kind expected;
    };
    const std::vector<kind_case> cases = {
        {"\x1b[?62;4", kind::reply},
        {"\x1b[?", kind::reply},
        {"\x1b[>0;", kind::reply},
        {"\x1b_Gi=31", kind::reply},
        {"\x1bP>|tm", kind::reply},
        {"\x1b]11;rgb", kind::reply},
        {"\x1b^pm", kind::reply},
        {"\x1bXsos", kind::reply},
        {"\x1b[4;480", kind::reply},
        {"\x1b[6;20", kind::reply},
        {"\x1b[8;24;", kind::reply},
        {"\x1b[2$", kind::reply_or_cut_key},
        {"\x9b", kind::reply},
        {"\x9f", kind::reply},
        {"\x9e", kind::reply},
        {"\x98", kind::reply},
        {"\x9b?62", kind::reply},
        {"\x9fGi=31", kind::reply},
        {"\x90>|k", kind::reply},
        {"\x1b", kind::key_or_reply},
        {"\x1b[", kind::key_or_reply},
        {"\x1bP", kind::key_or_reply},
        {"\x1b_", kind::key_or_reply},
        {"\x1b]", kind::key_or_reply},
        {"\x1b[1;", kind::reply_or_cut_key},
        {"\x1b[1;5", kind::reply_or_cut_key},
        {"\x1b[4;", kind::reply_or_cut_key},
        {"\x1b[2", kind::reply_or_cut_key},
        {"\x1bO", kind::key},
        {"\xe2\x82", kind::key},
        {"\x1bq", kind::none},
        {"a", kind::none},
        {"\x9a", kind::none},
    };
    for (const kind_case &c : cases) {
        services::key_decoder fresh;
        fresh.feed(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(fresh.incomplete_kind(), c.expected) << testing::PrintToString(c.bytes);
    }
}

// A reply's possible start given as a key (or dropped) once no more came in
// time, then its rest: the rest is taken with the start as one reply and
// types nothing, also in pieces; bytes that are no reply's rest are keys.
// Bytes held alone as a reply's possible start, then more bytes: a reply's
// rest (or what may still become one) leaves them held; a key made with them
// gives the held bytes as the key they are alone, and what came after them
// is decoded on its own, never as a reply's rest.
TEST(KeyDecoder, HeldBytesAndTheByteAfterThem) {
    struct held_case {
        const char *what;
        std::string held, after;
        bool given; // the held bytes were a key of their own
        codes keys; // given, then all the pending bytes give
        std::vector<std::string> replies;
    };
    const std::vector<held_case> cases = {
        {"ESC, then the reply's rest", "\x1b", "[?62;4c", false, {}, {"\x1b[?62;4c"}},
        {"ESC [, then the reply's rest", "\x1b[", "?62;4c", false, {}, {"\x1b[?62;4c"}},
        {"ESC, then [ (may still be a reply)", "\x1b", "[", false, {0, 26}, {}},
        {"ESC, then q", "\x1b", "q", true, {27, 'q'}, {}},
        {"ESC, then Enter", "\x1b", "\r", true, {27, 13}, {}},
        {"ESC [, then q", "\x1b[", "q", true, {0, 26, 'q'}, {}},
        {"ESC P, then x (a string's content)", "\x1bP", "x", false, {}, {"\x1bPx"}},
        {"ESC, then a whole reply", "\x1b", "\x1b[?62;4c", true, {27}, {"\x1b[?62;4c"}},
    };
    for (const held_case &c : cases) {
        SCOPED_TRACE(c.what);
        services::key_decoder d("xterm");
        d.set_reply_sink(collect_reply);
        replies_seen.clear();
        codes keys;
        d.feed(c.held.data(), c.held.size());
        EXPECT_FALSE(d.next(keys, false));
        d.feed(c.after.data(), c.after.size());
        EXPECT_EQ(d.give_held_key(keys, c.held.size()), c.given);
        EXPECT_FALSE(d.reply_start_given());
        while (d.next(keys, false)) {
        }
        while (d.pending())
            d.next(keys, true);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(replies_seen, c.replies);
    }
}

TEST(KeyDecoder, TheRestOfAReplyWhoseStartWasGiven) {
    struct rest_case {
        const char *what;
        std::string start;
        std::vector<std::string> rest; // each piece decoded as far as it goes
        codes keys;                    // of the start and of the rest
        std::vector<std::string> replies;
    };
    const std::vector<rest_case> cases = {
        {"DA1 after its ESC", "\x1b", {"[?62;4;22c"}, {27}, {"\x1b[?62;4;22c"}},
        {"DA1 after ESC [", "\x1b[", {"?62;4;22c"}, {0, 26}, {"\x1b[?62;4;22c"}},
        {"DA1 after ESC [ ?", "\x1b[?", {"62;4;22c"}, {}, {"\x1b[?62;4;22c"}},
        {"DA1 after its ESC, the rest in two pieces",
         "\x1b",
         {"[?62;", "4;22c"},
         {27},
         {"\x1b[?62;4;22c"}},
        {"window size after ESC [ 4 ;", "\x1b[4;", {"480;800t"}, {0, 0}, {"\x1b[4;480;800t"}},
        {"window size in its numbers", "\x1b[4;480", {";800t"}, {}, {"\x1b[4;480;800t"}},
        {"XTVERSION after its ESC",
         "\x1b",
         {"P>|kitty(0.26.5)\x1b\\"},
         {27},
         {"\x1bP>|kitty(0.26.5)\x1b\\"}},
        {"kitty after ESC _", "\x1b_", {"Gi=31;OK\x1b\\"}, {0, 0}, {"\x1b_Gi=31;OK\x1b\\"}},
        {"8-bit CSI alone", "\x9b", {"?62;4c"}, {}, {"\x1b[?62;4c"}},
        {"a reply and a key", "\x1b", {"[?62;4;22cx"}, {27, 'x'}, {"\x1b[?62;4;22c"}},
        {"Esc, then q", "\x1b", {"q"}, {27, 'q'}, {}},
        {"Esc, then Up", "\x1b", {"\x1b[A"}, {27, 0, 72}, {}},
        {"Esc, then Enter", "\x1b", {"\r"}, {27, 13}, {}},
        {"Alt+[, then A", "\x1b[", {"A"}, {0, 26, 'A'}, {}},
        {"Esc, then [ and A", "\x1b", {"[A"}, {27, '[', 'A'}, {}},
        {"Alt+P, then Enter", "\x1bP", {"\r"}, {0, 25, 13}, {}},
        {"forgotten", "\x1b", {}, {27}, {}},
    };
    for (const rest_case &c : cases) {
        SCOPED_TRACE(c.what);
        services::key_decoder d("xterm");
        d.set_reply_sink(collect_reply);
        replies_seen.clear();
        codes keys = decode_all(d, c.start); // no more came in time
        for (const std::string &piece : c.rest) {
            d.feed(piece.data(), piece.size());
            while (d.next(keys, false)) {
            }
        }
        while (d.pending())
            d.next(keys, true);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(replies_seen, c.replies);
    }
    // Once forgotten (its rest can no longer come), the bytes are keys.
    services::key_decoder d("xterm");
    codes keys;
    d.feed("\x1b", 1);
    d.next(keys, true);
    EXPECT_TRUE(d.reply_start_given());
    d.forget_reply_start();
    d.feed("[?c", 3);
    while (d.pending())
        d.next(keys, true);
    EXPECT_EQ(keys, (codes{27, '[', '?', 'c'}));
}
