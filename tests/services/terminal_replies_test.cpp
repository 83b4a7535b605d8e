// The count of replies still to come to the terminal's queries.
#include "services/monotonic_clock.h"
#include "services/terminal_replies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A reply that never came (its terminal never saw the query) is given up
// once it is overdue, so that the next query's wait ends with its own reply.
TEST(TerminalReplies, AnOverdueReplyIsGivenUpAtTheNextQuery) {
    const long long now = services::monotonic_ms();
    services::replies_expect(now + 60'000);
    services::replies_expect(now + 60'000);
    EXPECT_EQ(services::replies_outstanding(), 2) << "replies not yet due are kept";
    services::reply_arrived("\x1b[?62;22c");
    services::reply_arrived("\x1b[?62;22c");
    ASSERT_EQ(services::replies_outstanding(), 0);

    services::replies_expect(now - 1); // due already: this one never comes
    services::replies_expect(now + 60'000);
    EXPECT_EQ(services::replies_outstanding(), 1);
    services::reply_arrived("\x1b[?62;22c");
    EXPECT_EQ(services::replies_outstanding(), 0);
}

// The one recogniser of a DA1 reply: CSI ? digits and semicolons c, whole,
// with CSI in seven bits or in one byte.
TEST(TerminalReplies, Da1ReplyIsRecognisedWholeAndOnlyWhole) {
    struct da1_case {
        std::string reply;
        bool da1;
    };
    const std::vector<da1_case> cases = {
        {"\x1b[?62;22c", true},
        {"\x1b[?1;2;4c", true},
        {"\x1b[?6c", true},
        {"\x1b[?c", true},
        {"\x9b?62;4c", true},
        {"\x1b[62;22c", false},   // not private: DA2's form without '>' is not DA1's
        {"\x1b[>0;95;0c", false}, // DA2
        {"\x1b[?62;22", false},   // cut off
        {"\x1b[?62;4$c", false},  // an intermediate byte
        {"\x1b[?62;22cx", false}, // more after it
        {"x\x1b[?62;22c", false}, // something before it
        {"\x1b[?2026;2$y", false},
        {"", false},
    };
    for (const da1_case &c : cases)
        EXPECT_EQ(services::is_da1_reply(c.reply), c.da1) << testing::PrintToString(c.reply);
}

// The scanner finds where DA1 replies end in bytes read piece by piece, also
// after other replies and keys, and from inside a reply whose start was
// read before.
TEST(TerminalReplies, Da1ScannerFindsTheEndsInAStream) {
    struct stream_case {
        const char *name;
        std::string bytes;
        bool in_reply;
        int ends;
    };
    const std::vector<stream_case> cases = {
        {"one reply", "\x1b[?62;22c", false, 1},
        {"after others", "\x1bP>|tmux 3.3a\x1b\\\x1b[?2;0;600;520S\x1b[?1;2c", false, 1},
        {"two, keys between", "\x1b[?1;2cabc\x1b[?62;4c", false, 2},
        {"only the rest of one", ";22c", true, 1},
        {"the rest is not read as a start", ";22c", false, 0},
        {"a key c is no reply", "abc\x1b[c", false, 0},
        {"8-bit CSI", "\x9b?62c", false, 1},
    };
    for (const stream_case &c : cases) {
        services::da1_scanner scan(c.in_reply);
        int ends = 0;
        for (const char ch : c.bytes)
            ends += scan.feed(ch) ? 1 : 0;
        EXPECT_EQ(ends, c.ends) << c.name;
    }
}

} // namespace
