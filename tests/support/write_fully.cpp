// Writing all of some bytes to a descriptor.
#include "tests/support/write_fully.h"

#include <cerrno>
#include <unistd.h>

namespace test_support {

bool write_fully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace test_support
