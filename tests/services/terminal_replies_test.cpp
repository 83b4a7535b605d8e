// The count of replies still to come to the terminal's queries.
#include "services/monotonic_clock.h"
#include "services/terminal_replies.h"

#include <gtest/gtest.h>

namespace {

// A reply that never came (its terminal never saw the query) is given up
// once it is overdue, so that the next query's wait ends with its own reply.
TEST(TerminalReplies, AnOverdueReplyIsGivenUpAtTheNextQuery) {
    const long long now = rt::monotonic_ms();
    rt::replies_expect(now + 60'000);
    rt::replies_expect(now + 60'000);
    EXPECT_EQ(rt::replies_outstanding(), 2) << "replies not yet due are kept";
    rt::reply_arrived("\x1b[?62;22c");
    rt::reply_arrived("\x1b[?62;22c");
    ASSERT_EQ(rt::replies_outstanding(), 0);

    rt::replies_expect(now - 1); // due already: this one never comes
    rt::replies_expect(now + 60'000);
    EXPECT_EQ(rt::replies_outstanding(), 1);
    rt::reply_arrived("\x1b[?62;22c");
    EXPECT_EQ(rt::replies_outstanding(), 0);
}

} // namespace
