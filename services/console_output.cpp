// Console output: one buffer in front of standard output. Text collects here
// and goes out when a line ends, when the program flushes, reads, waits for a
// key or ends, and when the buffer is full.
#include "services/console.h"
#include "services/number_format.h"
#include "services/output_buffer.h"
#include "services/runtime_error.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace rt {

namespace {

constexpr std::size_t buffer_capacity = 8192;

char buffer[buffer_capacity]; // output not yet written to standard output
std::size_t buffered = 0;     // bytes used in buffer

std::mutex output_turn; // held while the buffer or a thread writes to standard output

} // namespace

void output_lock() {
    output_turn.lock();
}

void output_unlock() {
    output_turn.unlock();
}

bool write_all(int fd, const char *data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                // Someone left the descriptor non-blocking: wait until it
                // takes bytes again instead of failing.
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, -1);
                continue;
            }
            return false;
        }
        if (n == 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool output_flush() {
    std::size_t size = buffered;
    buffered = 0;
    if (size == 0) return true;
    const std::lock_guard<std::mutex> turn(output_turn);
    if (write_all(STDOUT_FILENO, buffer, size)) return true;
    set_io_result(err_write_failed);
    return false;
}

void output_flush_unchecked() {
    std::size_t size = buffered;
    buffered = 0;
    if (size > 0) write_all(STDOUT_FILENO, buffer, size);
}

void write_bytes(const char *data, std::size_t size) {
    if (size > buffer_capacity - buffered) {
        if (!output_flush()) return;
        if (size > buffer_capacity) {
            // Larger than the whole buffer (a graphics frame): straight out.
            const std::lock_guard<std::mutex> turn(output_turn);
            if (!write_all(STDOUT_FILENO, data, size)) set_io_result(err_write_failed);
            return;
        }
    }
    std::memcpy(buffer + buffered, data, size);
    buffered += size;
}

void write_text(std::string_view text) {
    write_bytes(text.data(), text.size());
}

void write_char(char c) {
    write_bytes(&c, 1);
}

void write_integer(int32_t v) {
    write_text(format_integer(v));
}

void write_fixed(long double v) {
    write_text(format_fixed(v));
}

void write_line() {
    write_char('\n');
    output_flush();
}

void flush_output() {
    output_flush();
}

} // namespace rt
