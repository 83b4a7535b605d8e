// Number input: read_integer and read_real take one number from the input
// lines, then discard the rest of its line. On a terminal the line is typed
// with echo and Backspace (in raw mode); from a pipe or file, or a terminal
// left in its own line mode, lines are taken as they come.
#include "services/console.h"
#include "services/error_stop.h"
#include "services/input_source.h"
#include "services/number_parse.h"
#include "services/output_buffer.h"
#include "services/terminal.h"

#include <string>

namespace services {

namespace {

// A typed line holds at most this many characters; further keys are ignored.
constexpr std::size_t max_typed_line = 126;

std::string line;     // the current input line
std::size_t used = 0; // characters of line already taken

bool is_separator(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Lets the user type one line: printable characters are echoed, a Tab as a
// blank, Backspace (DEL or BS) removes the last one, Enter ends the line and
// moves the cursor to the next, Ctrl+D on an empty line is the end of the
// input; other keys are ignored.
bool edit_line(std::string &typed) {
    typed.clear();
    std::vector<uint8_t> codes;
    for (;;) {
        codes.clear();
        if (!input_next_key(codes)) return false;
        uint8_t c = codes[0];
        if (c == 9) c = ' ';
        if (c == 4 && codes.size() == 1) {
            if (typed.empty()) {
                write_text("\r\n");
                return input_end_here();
            }
            continue;
        }
        if (c == 13) {
            write_text("\r\n");
            flush_output();
            return true;
        }
        if (c == 8) {
            if (!typed.empty()) {
                typed.pop_back();
                write_text("\b \b");
            }
        } else if (c >= 32 && c < 127 && typed.size() < max_typed_line) {
            typed += static_cast<char>(c);
            write_char(static_cast<char>(c));
        }
    }
}

// The next run of characters up to a blank or the line end, skipping blanks
// and line ends across lines; the rest of its line is discarded. False when
// the input ended first.
bool next_token(std::string &token) {
    flush_output();
    for (;;) {
        while (used < line.size() && is_separator(line[used]))
            ++used;
        if (used < line.size()) break;
        bool got = terminal_in_raw_mode() ? edit_line(line) : input_next_line(line);
        used = 0;
        if (!got) {
            line.clear();
            return false;
        }
    }
    std::size_t start = used;
    while (used < line.size() && !is_separator(line[used]))
        ++used;
    token.assign(line, start, used - start);
    used = line.size();
    return true;
}

} // namespace

int16_t read_integer() {
    std::string token;
    if (!next_token(token)) return 0;
    std::optional<int32_t> value = parse_integer(token);
    if (!value) {
        set_io_result(err_bad_number);
        return 0;
    }
    return low_16_bits(*value);
}

long double read_real() {
    std::string token;
    if (!next_token(token)) return 0;
    std::optional<long double> value = parse_real(token);
    if (!value) {
        set_io_result(err_bad_number);
        return 0;
    }
    return *value;
}

} // namespace services
