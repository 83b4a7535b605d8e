// The ways the program ends: the run-time error stop after a failed operation,
// and halt_program with a chosen status. Both flush the output and restore the
// terminal first.
#include "services/console.h"
#include "services/error_stop.h"
#include "services/output_buffer.h"
#include "services/terminal.h"
#include "services/terminal_replies.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace services {

namespace {

// The pending I/O result. Read by the error stop, which may run in a signal
// handler, hence sig_atomic_t.
volatile sig_atomic_t pending_result = 0;

// The short meaning written after "Runtime error N".
const char *runtime_error_meaning(int code) {
    switch (code) {
    case err_input_ended:
        return "input ended";
    case err_write_failed:
        return "write to output failed";
    case err_bad_number:
        return "invalid numeric format";
    case err_division_by_zero:
        return "division by zero";
    case err_fp_overflow:
        return "floating point overflow";
    case err_fp_invalid:
        return "invalid floating point operation";
    case err_break:
        return "program interrupted";
    default:
        return "unknown error";
    }
}

} // namespace

void runtime_error(int code) {
    // Only async-signal-safe calls from here on (the x87 trap handler calls
    // this function): the bounded drain and restore of the terminal (poll,
    // read, write, clock_gettime, nanosleep, tcsetattr), then write and
    // _exit.
    output_flush_unchecked();
    terminal_drain_replies();
    terminal_restore();

    char message[96];
    std::size_t len = 0;
    auto append = [&](const char *text) {
        while (*text != '\0' && len < sizeof message - 1)
            message[len++] = *text++;
    };
    append("Runtime error ");
    char digits[12];
    std::size_t ndigits = 0;
    unsigned value = code < 0 ? 0u - static_cast<unsigned>(code) : static_cast<unsigned>(code);
    do {
        digits[ndigits++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (code < 0) append("-");
    while (ndigits > 0 && len < sizeof message - 1)
        message[len++] = digits[--ndigits];
    append(" ");
    append(runtime_error_meaning(code));
    append("\n");
    write_all(STDERR_FILENO, message, len);
    _exit(code);
}

void set_io_result(int code) {
    // The first failure is the one reported; 0 clears.
    if (code == 0 || pending_result == 0) pending_result = code;
}

void check_io() {
    int code = pending_result;
    if (code != 0) runtime_error(code);
}

void halt_program(int status) {
    // Output lost at the very end must not turn into a successful exit.
    if (!flush_output() && status == 0) runtime_error(err_write_failed);
    terminal_drain_replies();
    terminal_restore();
    // NOLINTNEXTLINE(concurrency-mt-unsafe): only the main thread ends the program this way
    std::exit(status);
}

} // namespace services
