// Running a shell command and capturing its output.
#include "tests/support/run_command.h"

#include <cstdio>

namespace test_support {

command_result run_command(const std::string &command) {
    command_result result;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    result.started = true;
    char buffer[4096];
    // Reads to the end of the output before pclose, so the command is not cut off by a closed
    // pipe.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.out.append(buffer, n);
    result.status = ::pclose(pipe);
    return result;
}

std::string shell_quoted(const std::string &text) {
    std::string q = "'";
    for (char c : text) {
        // The quote is closed, escaped and reopened: a'b becomes 'a'\''b'. Empty text gives '',
        // still one word.
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

} // namespace test_support
