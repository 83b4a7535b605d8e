// Single-key input without echo: read_key.
#include "services/console.h"
#include "services/input_source.h"
#include "services/output_buffer.h"

#include <vector>

namespace services {

namespace {

// The scan code of the last key without a character, given by the next call.
bool have_second = false;
uint8_t second_code = 0;

} // namespace

uint8_t read_key() {
    flush_output();
    if (have_second) {
        have_second = false;
        return second_code;
    }
    std::vector<uint8_t> codes;
    if (!input_next_key(codes)) return 0;
    if (codes.size() > 1) {
        have_second = true;
        second_code = codes[1];
    }
    return codes[0];
}

} // namespace services
