// The programs' fixed texts, byte for byte, against transcripts written out
// by hand in transcripts/: a whole ODDSUM pass, ODDSUM's report when the
// graphics screen cannot be opened, and SINBENCH's lines. The expected text
// is read from those files and never from the programs' own constants, so a
// typo, a changed label or a lost blank after a prompt's colon fails here.
//
// What the terminal is sent is compared with the escape sequences taken out
// and the graphics screen (from entering the alternate screen to leaving it)
// left out; lines end in CR LF on the terminal and in LF in the files. The
// two times of the report, which vary from run to run, stand in the files as
// eight "#": the test checks that the program wrote a right-aligned number
// with two decimals there.
#include "tests/hardening/programs.h"
#include "tests/support/child_process.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace hardening {
namespace {

std::string transcript(const std::string &name) {
    std::ifstream in(std::string(TRANSCRIPT_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The bytes without the graphics screen and without escape sequences (CSI,
// the strings DCS, OSC, APC, PM and SOS, and two-byte escapes).
std::string printed_text(const std::string &bytes) {
    std::string kept;
    std::size_t at = 0;
    for (;;) {
        const std::size_t enter = bytes.find("\x1b[?1049h", at);
        kept += bytes.substr(at, enter == std::string::npos ? std::string::npos : enter - at);
        if (enter == std::string::npos) break;
        const std::size_t leave = bytes.find("\x1b[?1049l", enter);
        if (leave == std::string::npos) break;
        at = leave + 8;
    }
    std::string text;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] != '\x1b') {
            text += kept[i];
            continue;
        }
        if (i + 1 >= kept.size()) break;
        const char kind = kept[i + 1];
        if (kind == '[') {
            i += 2;
            while (i < kept.size() && !(kept[i] >= 0x40 && kept[i] <= 0x7e))
                ++i;
        } else if (kind == 'P' || kind == ']' || kind == '_' || kind == '^' || kind == 'X') {
            i += 2;
            while (i < kept.size() && kept[i] != '\x07' &&
                   !(kept[i] == '\x1b' && i + 1 < kept.size() && kept[i + 1] == '\\'))
                ++i;
            if (i < kept.size() && kept[i] == '\x1b') ++i;
        } else {
            ++i;
        }
    }
    return text;
}

// A line end as the terminal gets it (CR LF, or CR CR LF where the echo of
// Enter writes CR LF and the terminal's output processing adds a CR) to LF;
// a bare LF is kept as "<LF>" and a bare CR as "<CR>", so that they show in a
// failure.
std::string unix_lines(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            std::size_t j = i;
            while (j < text.size() && text[j] == '\r')
                ++j;
            if (j < text.size() && text[j] == '\n') {
                out += '\n';
                i = j;
            } else {
                out += "<CR>";
            }
        } else if (text[i] == '\n') {
            out += "<LF>";
        } else {
            out += text[i];
        }
    }
    return out;
}

// Each time field of the report (eight characters before " seconds.")
// becomes "########" when it is a number with two decimals right-aligned
// in eight columns.
std::string times_masked(std::string text) {
    static const std::regex field(R"(( : )( *-?[0-9]+\.[0-9]{2})( seconds\.))");
    std::string out;
    auto from = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), field), end; it != end; ++it) {
        out.append(from, (*it)[0].first);
        out += (*it)[1].str();
        out += (*it)[2].length() == 8 ? "########" : (*it)[2].str();
        out += (*it)[3].str();
        from = (*it)[0].second;
    }
    out.append(from, text.cend());
    return out;
}

// On the played 80 x 24 terminal in the C locale the text-cell driver
// draws, whose screen is 80 x 24: max_x is 79, 80 columns a panel.
player_setup ascii_oddsum(const std::string &term) {
    player_setup s;
    s.argv = {ODDSUM_BIN};
    s.env = environment(term, "LANG=C");
    s.reply = plain_reply;
    return s;
}

TEST(GoldenTranscript, OddsumPass) {
    terminal_player p(ascii_oddsum("TERM=xterm"));
    // Refused values first: the order's two lines and the x prompt with its
    // blank line come again.
    struct step {
        const char *typed;
        const char *next; // what the program writes next
    };
    const step steps[] = {
        {"0", order_prompt}, {"7", x_prompt}, {"0", x_prompt}, {"25", draw_prompt}};
    ASSERT_TRUE(p.wait_for(order_prompt, 10000));
    for (const step &s : steps) {
        const std::size_t at = p.output().size();
        p.type(std::string(s.typed) + "\r");
        ASSERT_TRUE(p.wait_for(s.next, 10000, at)) << s.typed;
    }
    const std::size_t at = p.output().size();
    p.type(" ");
    ASSERT_TRUE(p.wait_for(enter_graphics, 10000, at)) << p.output().substr(at);
    p.type("x");
    ASSERT_TRUE(p.wait_for(continue_prompt, 10000, at)) << p.output().substr(at);
    p.type("q");
    EXPECT_EQ(exit_status(p.wait_exit(10000)), 0);
    EXPECT_EQ(times_masked(unix_lines(printed_text(p.output()))), transcript("oddsum_pass.txt"));
}

TEST(GoldenTranscript, OddsumGraphicsFailure) {
    // TERM=dumb: no terminal graphics at all, the code -2.
    terminal_player p(ascii_oddsum("TERM=dumb"));
    ASSERT_TRUE(enter_values(p, "7", "25"));
    const std::size_t at = p.output().size();
    p.type(" ");
    ASSERT_TRUE(p.wait_for("Program aborted", 10000, at)) << p.output().substr(at);
    p.type("x");
    EXPECT_EQ(exit_status(p.wait_exit(10000)), 1);
    const std::string text = unix_lines(printed_text(p.output()));
    const std::string draw_line = std::string(draw_prompt) + "\n";
    const std::size_t report = text.find(draw_line);
    ASSERT_NE(report, std::string::npos) << text;
    EXPECT_EQ(text.substr(report + draw_line.size()), transcript("oddsum_graphics_failure.txt"));
}

// Input that ends at the report's key wait: the same report, then the stop
// for input that ended (100), since no key can ever come.
TEST(GoldenTranscript, OddsumGraphicsFailureAtTheEndOfInput) {
    player_setup s = ascii_oddsum("TERM=dumb");
    s.stdin_pipe = true;
    terminal_player p(s);
    p.write_pipe("7\n25\n ");
    p.close_pipe();
    EXPECT_EQ(exit_status(p.wait_exit(10000)), 100);
    const std::string text = unix_lines(printed_text(p.output()));
    EXPECT_NE(text.find(transcript("oddsum_graphics_failure.txt")), std::string::npos) << text;
}

// Without the co-processor ODDSUM writes the check's two lines and nothing
// else: no clear, no title, no sequence of its own on the terminal.
TEST(GoldenTranscript, OddsumWithoutCoprocessor) {
    player_setup s = ascii_oddsum("TERM=xterm");
    s.env.push_back("87=N");
    terminal_player p(s);
    EXPECT_EQ(exit_status(p.wait_exit(10000)), 1);
    EXPECT_EQ(p.output(), "There is no co-processor installed in this computer!\r\n"
                          "This program requires at least a 386 with a 387 co-processor.\r\n");
}

TEST(GoldenTranscript, SinbenchLines) {
    const test_support::child_result run = test_support::run_program(SINBENCH_BIN, {});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, transcript("sinbench.txt"));
}

} // namespace
} // namespace hardening
