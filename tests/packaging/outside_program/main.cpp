// A program of someone else's that uses FPUPACK as installed: a line of its
// own first (stdio, still in the buffer when standard output is a pipe), the
// unit's start-up and check, then what the unit gives.
#include <fpupack/fpupack.h>

#include <cstdio>

int main() {
    std::printf("a line of the program's own\n");
    fpupack::fpupack_init();
    fpupack::check_387();
    std::printf("is_387 %d\n", fpupack::is_387 ? 1 : 0);
    std::printf("x_euler %La\n", fpupack::x_euler);
    std::printf("x_sin(1.3L) %La\n", fpupack::x_sin(1.3L));
    return 0;
}
