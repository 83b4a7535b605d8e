// A shell command run to its end with its standard output captured.
#pragma once

#include <string>

namespace test_support {

struct command_result {
    bool started = false; // false when the shell could not be started
    std::string out;      // everything the command wrote to standard output
    int status = -1;      // the shell's wait status, as pclose gives it
};

command_result run_command(const std::string &command);

// `text` as one word for the shell: in single quotes, a quote inside written
// as '\''.
std::string shell_quoted(const std::string &text);

} // namespace test_support
