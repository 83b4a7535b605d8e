// What tmux itself is sent: the bytes outside the passthrough strings
// (ESC P tmux ; ... ESC \, with every ESC inside doubled).
#pragma once

#include <string>

inline std::string outside_passthrough(const std::string &bytes) {
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes.compare(i, 7, "\x1bPtmux;") == 0) {
            std::size_t j = i + 7;
            while (j + 1 < bytes.size() && !(bytes[j] == '\x1b' && bytes[j + 1] == '\\'))
                j += bytes[j] == '\x1b' ? 2 : 1;
            i = j + 2;
        } else {
            out += bytes[i++];
        }
    }
    return out;
}
