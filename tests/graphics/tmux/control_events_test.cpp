// The output of the watch's listener read for news of the pane: the lines
// below are as tmux 3.3a writes them to a control client without a session
// (`tmux -C wait-for`).
#include <gtest/gtest.h>

#include <string>

#include "graphics/tmux/watch.h"

namespace {

// Pane %0 in window @0, shown by clients of sessions $0 and $2.
const graphics::pane_interest ours{"%0", "@0", {"$0", "$2"}};

} // namespace

TEST(TmuxControlEvents, OnlyNewsThatMayConcernThePaneCallsForALook) {
    struct {
        const char *line;
        bool look, ended;
    } cases[] = {
        // A session of the pane's clients went to another window, or a
        // session made the pane's window its current one.
        {"%session-window-changed $0 @1", true, false},
        {"%session-window-changed $2 @5", true, false},
        {"%session-window-changed $7 @0", true, false},
        // Another session, another window: nothing of the pane.
        {"%session-window-changed $7 @3", false, false},
        // The active pane of the pane's window (another one zoomed by name
        // selects it), not of another window.
        {"%window-pane-changed @0 %1", true, false},
        {"%window-pane-changed @4 %9", false, false},
        // Copy mode of the pane, not of another.
        {"%pane-mode-changed %0", true, false},
        {"%pane-mode-changed %10", false, false},
        {"%client-detached /dev/pts/3", true, false},
        {"%sessions-changed", true, false},
        {"%exit", false, true},
        {"%exit detached", false, true},
        // Nothing that moves a pane.
        {"%window-renamed @0 bash", false, false},
        {"%paste-buffer-changed buffer0", false, false},
        // Only the whole word names a notification.
        {"%window-pane-changedx @0 %1", false, false},
        {"%exited", false, false},
        {"", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        graphics::control_reader reader;
        const graphics::control_news news = reader.feed(std::string(c.line) + "\n", ours);
        EXPECT_EQ(news.look, c.look);
        EXPECT_EQ(news.ended, c.ended);
    }
    // The pane's window not known yet (no client's session holds it): only
    // the sessions count.
    const graphics::pane_interest unknown{"%0", "", {"$0"}};
    graphics::control_reader reader;
    EXPECT_FALSE(
        reader.feed("%session-window-changed $7 @0\n%window-pane-changed @0 %1\n", unknown).look);
    EXPECT_TRUE(reader.feed("%session-window-changed $0 @3\n", unknown).look);
}

// A line counts once it has ended, however the reads cut it; a command's
// reply between %begin and %end is output, whatever its lines look like.
TEST(TmuxControlEvents, LinesAcrossReadsAndRepliesSkipped) {
    graphics::control_reader reader;
    EXPECT_FALSE(reader.feed("%window-pane", ours).look);
    EXPECT_FALSE(reader.feed("-changed @0", ours).look);
    EXPECT_TRUE(reader.feed(" %1\n%sessions-chan", ours).look);
    EXPECT_TRUE(reader.feed("ged\n", ours).look);

    graphics::control_reader replies;
    EXPECT_FALSE(replies.feed("%begin 1797276735 274 0\n%sessions-changed\n", ours).look);
    EXPECT_FALSE(replies.feed("%exit\n%end 1797276735 274 0\n", ours).ended);
    EXPECT_TRUE(
        replies.feed("%begin 1 2 1\nbad\n%error 1 2 1\n%client-detached /dev/pts/3\n", ours).look);
    // CR LF line ends read the same.
    graphics::control_reader crlf;
    EXPECT_TRUE(crlf.feed("%exit\r\n", ours).ended);
}
