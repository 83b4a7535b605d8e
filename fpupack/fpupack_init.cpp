// FPUPACK's initialisation: the flag is_387 and Euler's number in three
// precisions.
#include "fpupack/fpupack.h"

#include "services/fpservices.h"

namespace fpupack {

bool is_387 = false;
float s_euler = 0.0f;
double d_euler = 0.0;
long double x_euler = 0.0L;

namespace {

// e on the x87 register stack at extended precision: 2^(log2(e) - 1) is e/2,
// and log2(e) - 1 (about 0.4427) lies inside F2XM1's operand range. The
// factor 2 is made as 1 + 1, so no constant is read from memory. The three
// stores take the same register value; the last one pops it, leaving the
// stack as it was found. Only for class 3.
//
// AT&T mnemonics swap the reversed forms of the register-popping subtract:
// "fsubrp" here assembles to DE E9, the instruction Intel calls FSUBP, which
// computes ST(1) - ST(0) into ST(1) and pops.
void euler_by_387() {
    __asm__ volatile("fldl2e\n\t"
                     "fld1\n\t"
                     "fsubrp\n\t"
                     "f2xm1\n\t"
                     "fld1\n\t"
                     "faddp\n\t"
                     "fld1\n\t"
                     "fld1\n\t"
                     "faddp\n\t"
                     "fmulp\n\t"
                     "fsts %0\n\t"
                     "fwait\n\t"
                     "fstl %1\n\t"
                     "fwait\n\t"
                     "fstpt %2\n\t"
                     "fwait"
                     : "=m"(s_euler), "=m"(d_euler), "=m"(x_euler)
                     :
                     : "st", "st(1)", "st(2)");
}

// e by the library exponential and ordinary arithmetic, for every class.
// The single and double values are each rounded from the extended one.
void euler_by_library() {
    x_euler = services::exp(1.0L);
    d_euler = static_cast<double>(x_euler);
    s_euler = static_cast<float>(x_euler);
}

} // namespace

void fpupack_init() {
    // The programs' floating-point start-up has classified already; a program
    // that only links the unit has it done here.
    services::fp_classify_once();
    is_387 = services::TEST8087 == 3;
    if (is_387) {
        euler_by_387();
    } else {
        euler_by_library();
    }
}

} // namespace fpupack
