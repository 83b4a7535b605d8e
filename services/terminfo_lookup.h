// Strings from the terminfo database, read without disturbing the terminfo
// state of anything else in the process.
#pragma once

#include <string>
#include <vector>

namespace services {

// The string capabilities `caps` of terminal type `term`, in the same order;
// an empty string where the terminal lacks one, or for all when the type is
// unknown. Padding marks ("$<5>") are removed.
std::vector<std::string> terminfo_lookup(const char *term, const std::vector<const char *> &caps);

} // namespace services
