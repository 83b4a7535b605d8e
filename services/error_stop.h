// The run-time error stop and the pending I/O result of the console.
#pragma once

namespace services {

// Error numbers of the run-time.
enum runtime_error_code : int {
    err_input_ended = 100,      // end of input at a read
    err_write_failed = 101,     // output took fewer bytes than written
    err_bad_number = 106,       // typed text is not a number of the required form
    err_division_by_zero = 200, // x87 zero-divide trap
    err_fp_overflow = 205,      // x87 overflow trap, or a 48-bit real overflow
    err_fp_invalid = 207,       // x87 invalid-operation trap
    err_break = 255,            // Ctrl-C
};

// Flushes output, restores the terminal, writes "Runtime error N" with a short
// English meaning to standard error and exits with status N.
[[noreturn]] void runtime_error(int code);

// Sets the console's pending I/O result, which the next check_io reports:
// the first failure since the last check is kept, and 0 clears it.
void set_io_result(int code);

} // namespace services
