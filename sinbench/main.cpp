// SINBENCH: three hundred thousand sines of 1.3 with the library sine, then as
// many with the co-processor's FSIN, each run announced by a line, so that the
// user sees the difference in speed.
#include "fpupack/fpupack.h"
#include "services/console.h"
#include "services/fpservices.h"
#include "sinbench/sine_runs.h"
#include "sinbench/texts.h"

namespace {

void announce(const char *text) {
    services::write_text(text);
    services::write_line();
    services::check_io();
}

} // namespace

int main() {
    services::runtime_start();
    services::fp_start();
    fpupack::fpupack_init();

    if (!fpupack::is_387) fpupack::check_387();

    announce(sinbench_text::library_run);
    library_run();
    announce(sinbench_text::coprocessor_run);
    coprocessor_run();
    announce(sinbench_text::done);

    services::halt_program(0);
}
