// The count of replies still to come to the terminal's queries.
#include "services/monotonic_clock.h"
#include "services/terminal_replies.h"

#include <gtest/gtest.h>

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

} // namespace
