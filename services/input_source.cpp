// The console's input: bytes from standard input, shared by number lines and
// keys, and the wait hook called before the console blocks.
#include "services/input_source.h"
#include "services/console.h"
#include "services/output_buffer.h"

namespace rt {

namespace {

wait_hook hook = nullptr; // called before blocking, after the flush

} // namespace

void set_wait_hook(wait_hook h) {
    hook = h;
}

} // namespace rt
