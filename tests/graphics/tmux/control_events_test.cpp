// The output of tmux's control mode read for the watch: the lines below are
// as tmux 3.3a writes them (taken from a control client's output).
#include <gtest/gtest.h>

#include <string>

#include "graphics/tmux/control_events.h"

TEST(TmuxControlEvents, NotificationsThatMayMoveThePaneCallForALook) {
    struct {
        const char *line;
        bool look, ended;
        bool attached = false;
    } cases[] = {
        {"%layout-change @0 7101,80x23,0,0{40x23,0,0,0,39x23,41,0,1} ae5e,80x23,0,0,1 *Z", true,
         false},
        {"%window-pane-changed @0 %1", true, false},
        {"%session-window-changed $0 @1", true, false},
        // Another client's move is not this client's attach.
        {"%client-session-changed /dev/pts/3 $0 main", true, false, false},
        {"%client-detached /dev/pts/3", true, false},
        {"%pane-mode-changed %0", true, false},
        // This client's session: it is attached now, and may subscribe.
        {"%session-changed $0 main", true, false, true},
        {"%subscription-changed pane-view $0 @0 0 %0 : 0 0 40 23 1 0 0 1 on bottom", true, false},
        {"%window-close @2", true, false},
        {"%exit", false, true},
        {"%exit detached", false, true},
        // Nothing that moves a pane.
        {"%window-renamed @1 bash", false, false},
        {"%output %0 hello\\015\\012", false, false},
        {"%window-add @1", false, false},
        {"%paste-buffer-changed buffer0", false, false},
        // Only the whole word names a notification.
        {"%window-pane-changedx @0 %1", false, false},
        {"%exited", false, false},
        {"", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        graphics::control_reader reader;
        const graphics::control_news news = reader.feed(std::string(c.line) + "\n");
        EXPECT_EQ(news.look, c.look);
        EXPECT_EQ(news.attached, c.attached);
        EXPECT_EQ(news.ended, c.ended);
    }
}

// A line counts once it has ended, however the reads cut it; a command's
// reply between %begin and %end is output, whatever its lines look like.
TEST(TmuxControlEvents, LinesAcrossReadsAndRepliesSkipped) {
    graphics::control_reader reader;
    EXPECT_FALSE(reader.feed("%window-pane").look);
    EXPECT_FALSE(reader.feed("-changed @0").look);
    EXPECT_TRUE(reader.feed(" %1\n%window-add @3").look);
    EXPECT_FALSE(reader.feed("\n").look);

    graphics::control_reader replies;
    EXPECT_FALSE(replies.feed("%begin 1797276735 274 0\n%layout-change @0 x\n").look);
    EXPECT_FALSE(replies.feed("%exit\n%end 1797276735 274 0\n").ended);
    EXPECT_TRUE(
        replies.feed("%begin 1 2 1\nbad\n%error 1 2 1\n%client-detached /dev/pts/3\n").look);
    // CR LF line ends read the same.
    graphics::control_reader crlf;
    EXPECT_TRUE(crlf.feed("%exit\r\n").ended);
}

// The subscription names the pane and quotes the format as one word.
TEST(TmuxControlEvents, SubscriptionCommand) {
    const std::string command = graphics::pane_view_subscription("%7");
    EXPECT_EQ(command.rfind("refresh-client -B 'pane-view:%7:#{pane_left} ", 0), 0u) << command;
    EXPECT_EQ(command.substr(command.size() - 2), "'\n");
    EXPECT_EQ(command.find('\'', 20), command.size() - 2);
}
