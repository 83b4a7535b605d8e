// ODDSUM end to end, in a real terminal emulator (tmux, LANG=C.UTF-8), read
// from the screen as a user sees it. The 100 x 40 pane gets the braille
// driver: 200 x 160 dots, so max_x is 199 and each panel has 200 columns.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "oddsum/texts.h"
#include "tests/e2e/drawing_prompts.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/run_command.h"

namespace {

constexpr int cols = 100;
constexpr int rows = 40;
constexpr int panel_columns = cols * 2; // max_x + 1 for the braille driver

const char *const intro_lines[] = {oddsum_text::banner, oddsum_text::purpose_1,
                                   oddsum_text::purpose_2};
using oddsum_text::continue_prompt;
using oddsum_text::draw_prompt;
const char *const order_line = oddsum_text::order_request;
// The prompts end in a blank, which a terminal screen does not keep.
std::string without_last_blank(const std::string &prompt) {
    return prompt.substr(0, prompt.size() - 1);
}
const std::string order_prompt = without_last_blank(oddsum_text::order_prompt);
const std::string x_prompt = without_last_blank(oddsum_text::x_prompt);

std::vector<std::string> lines_of(const std::string &screen) {
    std::vector<std::string> lines;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int count_of(const std::string &screen, const std::string &text) {
    int n = 0;
    for (size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1))
        ++n;
    return n;
}

// Braille cells with at least one dot in a line (U+2801 to U+28FF).
int dotted_cells(const std::string &line) {
    int n = 0;
    for (size_t i = 0; i + 2 < line.size(); ++i) {
        auto b0 = static_cast<unsigned char>(line[i]);
        auto b1 = static_cast<unsigned char>(line[i + 1]);
        auto b2 = static_cast<unsigned char>(line[i + 2]);
        if (b0 == 0xE2 && (b1 & 0xFC) == 0xA0 && !(b1 == 0xA0 && b2 == 0x80)) {
            ++n;
            i += 2;
        }
    }
    return n;
}

// The graphics screen shows both framed panels: the top edge (dot row 0),
// the shared edge (dot row 79) and the bottom edge (dot row 158) fill their
// cell rows 0, 19 and 39, and the curve puts dots inside each panel.
bool shows_both_panels(const std::string &screen) {
    auto lines = lines_of(screen);
    if (lines.size() < rows) return false;
    for (int edge : {0, 19, 39})
        if (dotted_cells(lines[edge]) != cols) return false;
    auto inside = [&](int from, int to) {
        for (int r = from; r <= to; ++r)
            if (dotted_cells(lines[r]) > 2) return true;
        return false;
    };
    return inside(1, 18) && inside(20, 38);
}

class OddsumTerminal : public ::testing::Test {
  protected:
    void start(const std::string &env = "") {
        session = std::make_unique<tmux_session>(ODDSUM_BIN, cols, rows, env);
        ASSERT_TRUE(session->wait_for(order_prompt)) << session->screen();
    }

    void enter(const std::string &text) {
        session->type(text);
        session->press("Enter");
    }

    // One accepted order and maximum x, then the draw key; waits for the plot.
    void draw(const std::string &order, const std::string &x) {
        ASSERT_EQ(answer_drawing_prompts(*session, order, x), "");
        session->type(" ");
        ASSERT_TRUE(session->wait_until(shows_both_panels)) << session->screen();
    }

    // The program ended with `status` and left the terminal as it found it.
    void expect_ended_with(int status) {
        auto got = session->exit_status();
        ASSERT_TRUE(got.has_value()) << session->screen();
        EXPECT_EQ(*got, status) << session->screen();
        EXPECT_EQ(session->settings_before(), session->settings_after());
        EXPECT_EQ(session->pane_format("#{alternate_on}"), "0");
        EXPECT_EQ(session->pane_format("#{cursor_flag}"), "1");
    }

    std::unique_ptr<tmux_session> session;
};

TEST_F(OddsumTerminal, FullPassReportsTimingsThenNextPassThenQuits) {
    start();
    std::string first = session->screen();
    for (const char *text : intro_lines)
        EXPECT_NE(first.find(text), std::string::npos) << text;
    EXPECT_NE(first.find(order_line), std::string::npos);

    draw("601", "25");
    std::string announcement_gone = session->screen();
    EXPECT_EQ(announcement_gone.find(draw_prompt), std::string::npos);

    session->type("x");
    ASSERT_TRUE(session->wait_for(continue_prompt)) << session->screen();
    auto report = lines_of(session->screen());
    ASSERT_GE(report.size(), 5u);
    EXPECT_EQ(report[0], oddsum_text::timings_before + std::to_string(301 * panel_columns) +
                             oddsum_text::timings_after);
    std::regex time_line_lib(R"(  Runtime library "sin" : [ -]*\d+\.\d\d seconds\.)");
    std::regex time_line_387(R"(  FPUPACK "s_sin"       : [ -]*\d+\.\d\d seconds\.)");
    EXPECT_TRUE(std::regex_match(report[1], time_line_lib)) << report[1];
    EXPECT_TRUE(std::regex_match(report[2], time_line_387)) << report[2];
    EXPECT_EQ(report[1].size(), std::string(oddsum_text::library_label).size() + 8 +
                                    std::string(oddsum_text::seconds_unit).size());
    EXPECT_EQ(report[3], "");
    EXPECT_EQ(report[4], continue_prompt);

    // Any key but Q starts the next pass from a cleared screen.
    session->type("n");
    ASSERT_TRUE(session->wait_until([](const std::string &s) {
        return s.find(intro_lines[0]) != std::string::npos &&
               s.find("Timings for") == std::string::npos;
    })) << session->screen();

    draw("1", "3");
    session->press("Escape");
    ASSERT_TRUE(session->wait_for("Timings for " + std::to_string(panel_columns) + " sine"))
        << session->screen();
    session->type("q");
    expect_ended_with(0);
    EXPECT_NE(session->screen().find(continue_prompt), std::string::npos)
        << "the screen is kept at quitting";
}

// Each typed order either comes back with the two lines again or is taken,
// which the report shows as (order + 1) / 2 harmonics per column.
TEST_F(OddsumTerminal, OrderDialogueRefusesSilentlyAndWrapsTo16Bits) {
    start();
    for (const char *refused : {"0", "-5", "40000", "32766", "98303"}) {
        int before = count_of(session->screen(), order_prompt);
        enter(refused);
        ASSERT_TRUE(session->wait_until([&](const std::string &s) {
            return count_of(s, order_prompt) == before + 1;
        })) << refused
            << "\n"
            << session->screen();
        EXPECT_EQ(session->screen().find(x_prompt), std::string::npos) << refused;
    }
    // 65537 keeps its low 16 bits: order 1, one harmonic.
    draw("65537", "25");
    session->type("x");
    ASSERT_TRUE(session->wait_for("Timings for " + std::to_string(panel_columns) + " sine"))
        << session->screen();
}

TEST_F(OddsumTerminal, OrderTakesTheFirstNumberOfTheLineAndEvenOrders) {
    struct pass {
        const char *typed;
        int harmonics;
    };
    const pass passes[] = {{"12 abc", 6}, {"600", 300}};
    start();
    for (const pass &p : passes) {
        draw(p.typed, "25");
        session->type("x");
        ASSERT_TRUE(session->wait_for("Timings for " + std::to_string(p.harmonics * panel_columns) +
                                      " sine"))
            << p.typed << "\n"
            << session->screen();
        session->type("n");
        ASSERT_TRUE(session->wait_for(order_prompt)) << session->screen();
    }
}

TEST_F(OddsumTerminal, MaximumXDialogueRefusesOutOfRangeAndWaitsOnEmptyLines) {
    start();
    enter("1");
    ASSERT_TRUE(session->wait_for(x_prompt));
    for (const char *refused : {"10000", "9999.9999", "1e-50", "-3", "0", "1e39", ".", "-."}) {
        int before = count_of(session->screen(), x_prompt);
        enter(refused);
        ASSERT_TRUE(session->wait_until([&](const std::string &s) {
            return count_of(s, x_prompt) == before + 1;
        })) << refused
            << "\n"
            << session->screen();
    }
    // An empty line moves to the next line and waits there, no new prompt.
    int prompts = count_of(session->screen(), x_prompt);
    session->press("Enter");
    session->press("Enter");
    enter("9999.99");
    ASSERT_TRUE(session->wait_for(draw_prompt)) << session->screen();
    EXPECT_EQ(count_of(session->screen(), x_prompt), prompts);
    auto lines = lines_of(session->screen());
    int prompt_row = -1;
    for (size_t r = 0; r < lines.size(); ++r)
        if (lines[r].rfind(x_prompt, 0) == 0) prompt_row = static_cast<int>(r);
    ASSERT_GE(prompt_row, 0);
    EXPECT_EQ(lines[prompt_row], x_prompt) << "nothing echoed after the prompt";
    EXPECT_EQ(lines[prompt_row + 1], "");
    EXPECT_EQ(lines[prompt_row + 2], "9999.99");
}

// Every way of ending leaves the terminal as it was.
TEST_F(OddsumTerminal, LettersAtEitherPromptStopWith106) {
    start();
    enter("abc");
    expect_ended_with(106);
    EXPECT_NE(session->screen().find("Runtime error 106"), std::string::npos);

    start();
    enter("601");
    ASSERT_TRUE(session->wait_for(x_prompt));
    enter("25x");
    expect_ended_with(106);
}

TEST_F(OddsumTerminal, PageDownAtTheDrawPromptQuitsAsItsSecondCodeIsQ) {
    start();
    enter("601");
    ASSERT_TRUE(session->wait_for(x_prompt));
    enter("25");
    ASSERT_TRUE(session->wait_for(draw_prompt));
    session->press("NPage");
    expect_ended_with(0);
    EXPECT_NE(session->screen().find(draw_prompt), std::string::npos);
}

TEST_F(OddsumTerminal, QAtTheEndOfTheDrawingDoesNotQuit) {
    start();
    draw("601", "25");
    session->type("Q");
    ASSERT_TRUE(session->wait_for(continue_prompt)) << session->screen();
    session->type("Q");
    expect_ended_with(0);
}

TEST_F(OddsumTerminal, CtrlCAtAPromptEndsWith255) {
    start();
    session->type("12");
    session->press("C-c");
    expect_ended_with(255);

    start();
    draw("601", "25");
    session->press("C-c");
    expect_ended_with(255);
}

} // namespace

namespace {

// Driven by a script: the dialogue comes from a pipe, and with standard
// output not a terminal there is no display adapter.
TEST(OddsumScripted, PipedDialogueEndsInTheGraphicsFailureReport) {
    std::string command = std::string("printf '601\\n25\\nxy' | ") + ODDSUM_BIN + " 2>&1";
    const test_support::command_result run = test_support::run_command(command);
    ASSERT_TRUE(run.started);
    const std::string &out = run.out;
    const int status = run.status;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string tail = std::string(draw_prompt) + "\n" + oddsum_text::graphics_error_before +
                             "Graphics hardware not detected" + oddsum_text::graphics_error_after +
                             "\n" + oddsum_text::program_aborted + "\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
    EXPECT_EQ(out.find("\x1b"), std::string::npos) << "no escape sequences into a file";
    for (const char *text : intro_lines)
        EXPECT_NE(out.find(text), std::string::npos) << text;
}

} // namespace

namespace {

// Screen columns of a captured line: one per UTF-8 character.
int line_columns(const std::string &line) {
    int n = 0;
    for (char c : line)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// A 250 x 60 pane: 500 x 240 dots, max_x 499, half_y 119 (cell row 29). At
// order 32765 the library panel evaluates 500 x 16383 sines and takes well
// over the half second after which the drawing shows as it grows.
constexpr int long_cols = 250;
constexpr int long_rows = 60;

// Dotted cells strictly inside a panel's frame: cell rows from..to, without
// the first and last cell of a row, where the frame's vertical edges lie.
int inside_dots(const std::string &screen, int from, int to) {
    auto lines = lines_of(screen);
    int n = 0;
    for (int r = from; r <= to && r < static_cast<int>(lines.size()); ++r) {
        // Cut the first cell (one UTF-8 character) and the last screen column.
        const std::string &line = lines[r];
        if (line.empty()) continue;
        size_t start = 1;
        while (start < line.size() && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80)
            ++start;
        std::string middle = line.substr(start);
        if (line_columns(line) == long_cols && !middle.empty()) {
            size_t last = middle.size() - 1;
            while (last > 0 && (static_cast<unsigned char>(middle[last]) & 0xC0) == 0x80)
                --last;
            middle.resize(last);
        }
        n += dotted_cells(middle);
    }
    return n;
}

class OddsumLongDrawing : public OddsumTerminal {
  protected:
    void start_long_drawing() {
        session = std::make_unique<tmux_session>(ODDSUM_BIN, long_cols, long_rows);
        ASSERT_EQ(answer_drawing_prompts(*session, "32765", "25"), "");
        session->type(" ");
    }
    int upper(const std::string &s) { return inside_dots(s, 1, 28); }
    int lower(const std::string &s) { return inside_dots(s, 30, long_rows - 2); }
};

TEST_F(OddsumLongDrawing, UpperPanelShowsAsItGrows) {
    start_long_drawing();
    std::string first, second;
    ASSERT_TRUE(session->wait_until([&](const std::string &s) {
        first = s;
        return upper(s) > 0;
    })) << session->screen();
    ASSERT_TRUE(session->wait_until([&](const std::string &s) {
        second = s;
        return upper(s) > upper(first);
    })) << session->screen();
    // Both captures were taken while the upper panel was still being drawn.
    EXPECT_EQ(lower(second), 0) << second;
    EXPECT_GT(upper(first), 0);
    EXPECT_GT(upper(second), upper(first));

    // The finished plot has both curves; then the report.
    ASSERT_TRUE(session->wait_until([&](const std::string &s) { return lower(s) > 0; },
                                    std::chrono::seconds(120)));
    session->press("C-c");
    expect_ended_with(255);
}

// Ctrl-C while the frame is being shown over and over: nothing is left half
// written and the terminal is as it was.
TEST_F(OddsumLongDrawing, CtrlCDuringTheShowingLeavesTheTerminalSound) {
    start_long_drawing();
    ASSERT_TRUE(session->wait_until([&](const std::string &s) { return upper(s) > 0; }))
        << session->screen();
    session->press("C-c");
    expect_ended_with(255);
    // The shell's next output lands on a clean main screen.
    auto lines = lines_of(session->screen());
    for (const auto &line : lines)
        EXPECT_EQ(dotted_cells(line), 0) << line;
}

} // namespace
