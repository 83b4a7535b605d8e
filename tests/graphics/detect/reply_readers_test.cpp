// The readers of the terminal's replies, and the rounds of replies that a
// write of queries brings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/detect/detect.h"
#include "graphics/graph.h"
#include "replies_read.h"

namespace g = graphics;

// The replies to a write of every query, read as the program reads them,
// whole and byte by byte: what the table's readers conclude. Keys and bytes
// that are no reply are passed over; a reply after the DA1 reply belongs to
// no round; an incomplete one tells nothing.
TEST(ReplyReaders, Table) {
    struct parse_case {
        std::string bytes;
        bool da1, sixel, kitty;
        int width_px, height_px;
    };
    const std::vector<parse_case> cases = {
        {"\x1b[?62;4;22c", true, true, false, 0, 0},
        {"\x1b[?64;42c", true, false, false, 0, 0}, // 42 is not 4
        {"\x1b[?4;22c", true, false, false, 0, 0},  // the first parameter is the class
        {"\x1b[?1;2c", true, false, false, 0, 0},
        {"\x1b[?62;4c", true, true, false, 0, 0},
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", true, false, true, 0, 0},
        {"\x1b[?62;4c\x1b_Gi=31;OK\x1b\\", true, true, false, 0, 0}, // after DA1: not a reply
        {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", true, false, false, 0, 0},
        {"\x1b_Gi=7;OK\x1b\\\x1b[?62c", true, false, false, 0, 0}, // another image's id
        {"\x1b[4;480;800t\x1b[?62;4c", true, true, false, 800, 480},
        {"\x1b[6;20;10t\x1b[?62c", true, false, false, 0, 0}, // cell size is not the text area
        {"\x1b]0;t\x07\x1b_Gi=31;OK\x1b\\\x1b[?62c", true, false, true, 0, 0}, // BEL ends OSC
        {"xy\x01\x1b]11;rgb:0/0/0\x1b\\z\x1bOP\x1b[?6c", true, false, false, 0, 0},
        {"", false, false, false, 0, 0},
        {"\x1b[?62;4", false, false, false, 0, 0},         // cut off
        {"\x1b_Gi=31;OK\x1b\\", false, false, true, 0, 0}, // DA1 still to come
        {"\x1b[4;480;80", false, false, false, 0, 0},
        {"\x1b", false, false, false, 0, 0},
    };
    for (const parse_case &c : cases) {
        for (const std::size_t piece : {0, 1}) {
            SCOPED_TRACE(testing::PrintToString(c.bytes) + (piece == 1 ? ", byte by byte" : ""));
            const g::terminal_replies r = replies_read::told(c.bytes, piece);
            EXPECT_EQ(r.da1, c.da1);
            EXPECT_EQ(r.sixel, c.sixel);
            EXPECT_EQ(r.kitty, c.kitty);
            EXPECT_EQ(r.text_width_px, c.width_px);
            EXPECT_EQ(r.text_height_px, c.height_px);
        }
    }
}

// The sixel image limit: XTSMGRAPHICS's reply for the graphics geometry,
// taken only when it reports success.
TEST(ReplyReaders, SixelImageLimit) {
    struct limit_case {
        std::string bytes;
        int width, height;
    };
    const std::vector<limit_case> cases = {
        {"\x1b[?2;0;1000;1000S\x1b[?63;1;4c", 1000, 1000},
        {"\x1b[?2;0;4096;2048S\x1b[?62;4c", 4096, 2048},
        {"\x1b[?2;3;0S\x1b[?62;4c", 0, 0},         // the terminal failed to read it
        {"\x1b[?1;0;256S\x1b[?62;4c", 0, 0},       // colour registers, not geometry
        {"\x1b[2;0;1000;1000S\x1b[?62;4c", 0, 0},  // not a private reply
        {"\x1b[?62;4c\x1b[?2;0;1000;1000S", 0, 0}, // after DA1: not a reply
    };
    for (const limit_case &c : cases) {
        for (const std::size_t piece : {0, 1}) {
            SCOPED_TRACE(testing::PrintToString(c.bytes) + (piece == 1 ? ", byte by byte" : ""));
            const g::terminal_replies r = replies_read::told(c.bytes, piece);
            EXPECT_TRUE(r.da1);
            EXPECT_EQ(r.sixel_max_width, c.width);
            EXPECT_EQ(r.sixel_max_height, c.height);
        }
    }
}

// A round of replies keeps, for each query it asked, the reply that
// answered it; replies to queries it did not ask are not its. A newer round
// replaces the answers to what it asked, and only those.
TEST(ReplyRound, AnswersOfTheQueriesAskedOnly) {
    g::reply_round first;
    first.asked = g::query_bit(g::query::kitty) | g::query_bit(g::query::version) |
                  g::query_bit(g::query::da1);
    EXPECT_FALSE(first.take("\x1b_Gi=31;OK\x1b\\"));
    EXPECT_FALSE(first.take("\x1bP>|kitty(0.26.5)\x1b\\"));
    EXPECT_FALSE(first.take("\x1b[4;480;800t")) << "the text area was not asked";
    EXPECT_TRUE(first.take("\x1b[?62;4c")) << "DA1 ends the round";
    EXPECT_TRUE(first.complete);
    g::terminal_replies told = first.told();
    EXPECT_TRUE(told.kitty && told.named && told.da1 && told.sixel);
    EXPECT_EQ(told.version, "kitty(0.26.5)");
    EXPECT_EQ(told.text_width_px, 0);

    // The next write asks the text area and DA1 only: the kitty answer and
    // the name stay; DA1's answer is the newer one.
    g::reply_round second;
    second.asked = g::query_bit(g::query::text_area) | g::query_bit(g::query::da1);
    EXPECT_FALSE(second.take("\x1b[4;480;800t"));
    EXPECT_TRUE(second.take("\x1b[?62c"));
    first.update(second);
    told = first.told();
    EXPECT_TRUE(told.kitty && told.named);
    EXPECT_FALSE(told.sixel);
    EXPECT_EQ(told.text_width_px, 800);
    EXPECT_EQ(told.text_height_px, 480);

    // Asked again and not answered: the kitty answer is gone.
    g::reply_round third;
    third.asked = g::query_bit(g::query::kitty) | g::query_bit(g::query::da1);
    EXPECT_TRUE(third.take("\x1b[?62;4c"));
    first.update(third);
    EXPECT_FALSE(first.told().kitty);
    EXPECT_TRUE(first.told().named);
}

// Each query's bytes once, in the table's order, DA1 last whatever was
// asked.
TEST(ReplyRound, QueryBytesEndWithDa1) {
    EXPECT_EQ(g::query_bytes(0), "\x1b[c");
    EXPECT_EQ(g::query_bytes(g::query_bit(g::query::version) | g::query_bit(g::query::text_area)),
              "\x1b[>0q\x1b[14t\x1b[c");
    const std::string all = g::query_bytes(replies_read::all_queries);
    EXPECT_EQ(all.rfind("\x1b[c"), all.size() - 3);
    EXPECT_EQ(all.find("\x1b[c"), all.size() - 3) << "DA1 once";
}
