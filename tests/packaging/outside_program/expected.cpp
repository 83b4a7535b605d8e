// What the outside program must print, computed without FPUPACK: Euler's
// number by the C library's expl with its two neighbours (the x87 F2XM1 may
// be one unit in the last place off), and the sine of 1.3L by the x87 FSIN
// instruction itself.
#include <cmath>
#include <cstdio>

int main() {
    const long double e = expl(1.0L);
    std::printf("%La %La %La\n", e, nextafterl(e, 0.0L), nextafterl(e, 3.0L));
    long double s = 1.3L;
    __asm__("fsin" : "+t"(s));
    std::printf("%La\n", s);
    return 0;
}
