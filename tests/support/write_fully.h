// Writing all of some bytes to a descriptor, across short writes and
// interruptions by signals.
#pragma once

#include <string_view>

namespace test_support {

// Writes every byte, or stops at the first failing write (other than one
// interrupted by a signal). True when every byte was written.
bool write_fully(int fd, std::string_view bytes);

} // namespace test_support
