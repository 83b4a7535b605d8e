/*
 * Searches each fresh screen for a plain substring, so empty text matches at once.
 */
#include "tests/e2e/user_terminal.h"

bool user_terminal::wait_for(const std::string &text, std::chrono::milliseconds timeout) {
    return wait_until([&](const std::string &s) { return s.find(text) != std::string::npos; },
                      timeout);
}
