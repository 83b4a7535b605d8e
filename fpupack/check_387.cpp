// The co-processor check: tells the user why the machine cannot run a program
// built on FPUPACK and ends it.
#include "fpupack/fpupack.h"

#include "services/console.h"
#include "services/fpservices.h"

#include <cstdio>

namespace fpupack {

namespace {

[[noreturn]] void require_387() {
    services::write_text("This program requires at least a 386 with a 387 co-processor.");
    services::write_line();
    services::check_io();
    services::halt_program(1);
}

void write_class_line(const char *text) {
    services::write_text(text);
    services::write_line();
    services::check_io();
}

} // namespace

void check_387() {
    if (services::TEST8087 == 3) return;
    // The console writes straight to the file descriptor: what the program
    // printed through stdio and still holds in its buffer goes first.
    std::fflush(stdout);
    switch (services::TEST8087) {
    case 0:
        write_class_line("There is no co-processor installed in this computer!");
        require_387();
    case 1:
        write_class_line("This is an XT class computer with an 8087 installed!");
        require_387();
    case 2:
        write_class_line("This is an AT class computer with an 80287 installed!");
        require_387();
    default:
        // The class is unsigned 8-bit: it reads 4 to 255, never negative.
        services::write_text("Quarvex initialisation error : TEST8087 = ");
        services::write_integer(static_cast<int32_t>(static_cast<uint32_t>(services::TEST8087)));
        services::write_line();
        services::check_io();
        services::halt_program(2);
    }
}

} // namespace fpupack
