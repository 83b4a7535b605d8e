// SINBENCH: three hundred thousand sines of 1.3 with the library sine, then as
// many with the co-processor's FSIN, each run announced by a line, so that the
// user sees the difference in speed.
#include "fpupack/fpupack.h"
#include "services/console.h"
#include "services/fpservices.h"
#include "sinbench/sine_runs.h"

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

    announce("Doing 300000 sines using library routine ...");
    library_run();
    announce("Doing 300000 sines using FPUPACK routine ...");
    coprocessor_run();
    announce("Done! See the speed difference?");

    rt::halt_program(0);
}
