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
    rt::write_text(text);
    rt::write_line();
    rt::check_io();
}

} // namespace

int main() {
    rt::runtime_start();
    rt::fp_start();
    fpupack::fpupack_init();

    if (!fpupack::is_387) fpupack::check_387();

    announce(sinbench_text::library_run);
    library_run();
    announce(sinbench_text::coprocessor_run);
    coprocessor_run();
    announce(sinbench_text::done);

    rt::halt_program(0);
}
