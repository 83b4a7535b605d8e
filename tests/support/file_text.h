// A file that a test's program or stand-in wrote, read back whole or counted
// by lines ("" and 0 when it is not there).
#pragma once

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

inline std::string file_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::size_t lines_in(const std::string &path) {
    std::ifstream in(path);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
}

} // namespace test_support
