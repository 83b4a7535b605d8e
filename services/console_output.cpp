// Console output: one buffer in front of standard output. Text collects here
// and goes out when a line ends, when the program flushes, reads, waits for a
// key or ends, and when the buffer is full.
#include "services/console.h"
#include "services/error_stop.h"
#include "services/number_format.h"
#include "services/output_buffer.h"
#include "services/terminal_sequences.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace services {

namespace {

constexpr std::size_t buffer_capacity = 8192;

char buffer[buffer_capacity]; // output not yet written to standard output
std::size_t buffered = 0;     // bytes used in buffer

// The output since the last line feed, for showing a prompt's line again
// after a stop; a line longer than line_capacity is not kept.
constexpr std::size_t line_capacity = 512;
char line[line_capacity];
std::size_t line_size = 0;
bool line_too_long = false;

void keep_line(const char *data, std::size_t size) {
    const void *end = ::memrchr(data, '\n', size);
    if (end != nullptr) {
        const std::size_t after =
            static_cast<std::size_t>(static_cast<const char *>(end) - data) + 1;
        data += after;
        size -= after;
        line_size = 0;
        line_too_long = false;
    }
    if (line_too_long || size > line_capacity - line_size) {
        line_too_long = true;
        return;
    }
    std::memcpy(line + line_size, data, size);
    line_size += size;
}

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

bool flush_output() {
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

std::string_view output_current_line() {
    if (line_too_long) return {};
    std::string_view text(line, line_size);
    // Skip to the end of the last escape sequence (ESC [ parameters final,
    // or ESC and one byte).
    const std::size_t esc = text.rfind(seq::esc);
    if (esc == std::string_view::npos) return text;
    std::size_t i = esc + 1;
    if (i < text.size() && text[i] == '[') {
        ++i;
        while (i < text.size() && (text[i] < 0x40 || text[i] > 0x7e))
            ++i;
    }
    return i < text.size() ? text.substr(i + 1) : std::string_view{};
}

void write_bytes(const char *data, std::size_t size) {
    keep_line(data, size);
    if (size > buffer_capacity - buffered) {
        if (!flush_output()) return;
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
    flush_output();
}

} // namespace services
