// Reads string capabilities of a terminal type from terminfo.
#include "services/terminfo_lookup.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace services {

namespace {

// Padding ("$<5>", "$<2*/>") is a delay for slow terminals; it is not sent.
std::string without_padding(const char *s) {
    std::string out;
    for (const char *p = s; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char *end = p + 2;
            while (*end != '\0' && *end != '>')
                ++end;
            if (*end == '>') {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

} // namespace

std::vector<std::string> terminfo_lookup(const char *term, const std::vector<const char *> &caps) {
    std::vector<std::string> result(caps.size());
    if (term == nullptr || *term == '\0') return result;
    // setupterm replaces the current terminal; keep the old one and free ours.
    TERMINAL *previous = cur_term;
    int err = 0;
    if (setupterm(term, STDOUT_FILENO, &err) != OK) {
        if (cur_term != previous) set_curterm(previous);
        return result;
    }
    TERMINAL *ours = cur_term;
    std::size_t i = 0;
    for (const char *cap : caps) {
        char *value = tigetstr(cap);
        // NOLINTNEXTLINE(performance-no-int-to-ptr): tigetstr's own mark of a non-string capability
        if (value != nullptr && value != reinterpret_cast<char *>(-1))
            result[i] = without_padding(value);
        ++i;
    }
    set_curterm(previous);
    del_curterm(ours);
    return result;
}

} // namespace services
