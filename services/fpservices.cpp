// Floating-point services: the co-processor class, the x87 control word and
// the SIGFPE handler that turns the unmasked x87 traps into run-time errors,
// the library sine and exponential, and rounding to a 32-bit integer.
#include "services/fpservices.h"

#include "services/error_stop.h"

#include <cmath>
#include <cpuid.h>
#include <csignal>
#include <cstdlib>
#include <ucontext.h>

namespace services {

uint8_t TEST8087 = 0;

namespace {

bool classified = false; // fp_classify has run

// x87 exception bits, the same in the status word (flags) and the control
// word (masks).
constexpr uint16_t fp_invalid = 0x01;
constexpr uint16_t fp_zero_divide = 0x04;
constexpr uint16_t fp_overflow = 0x08;
constexpr uint16_t fp_exception_bits = 0x3F;

// Control word 1332 hex: extended precision, rounding to nearest, invalid,
// zero-divide and overflow unmasked, denormal, underflow and precision masked.
// Classes below 3 leave the denormal exception unmasked as well (1330 hex).
constexpr uint16_t control_word_387 = 0x1332;
constexpr uint16_t control_word_other = 0x1330;

// Class from the "87" override or, without one, from the CPUID presence bit.
uint8_t detect_class() {
    if (const char *override = std::getenv("87")) {
        return (override[0] == 'Y' || override[0] == 'y') ? 3 : 0;
    }
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return 0; // no leaf 1: nothing to say a co-processor is there
    }
    return (edx & 1u) != 0 ? 3 : 0; // EDX bit 0: on-chip x87 unit
}

void load_control_word(uint16_t cw) {
    __asm__ volatile("fldcw %0" : : "m"(cw));
}

uint16_t store_control_word() {
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

// Run-time error for an x87 exception that was raised while unmasked. Invalid
// operation (which includes a register stack fault) goes first, as the
// processor reports it first; a denormal operand, unmasked only below class
// 3, counts as an invalid operation.
int error_for_x87_exceptions(uint16_t unmasked) {
    if (unmasked & fp_invalid) return err_fp_invalid;
    if (unmasked & fp_zero_divide) return err_division_by_zero;
    if (unmasked & fp_overflow) return err_fp_overflow;
    return err_fp_invalid;
}

// Without x87 flags to read (an SSE or integer fault, or no saved FPU state),
// the kernel's classification decides.
int error_for_signal_code(int si_code) {
    switch (si_code) {
    case FPE_INTDIV:
    case FPE_FLTDIV:
        return err_division_by_zero;
    case FPE_FLTOVF:
        return err_fp_overflow;
    default:
        return err_fp_invalid;
    }
}

// The trap arrives at the x87 instruction after the faulting one, with the
// exception still flagged in the saved status word. runtime_error ends the
// process, so the pending exception never traps again. Only async-signal-safe
// work here: reading the context and the error stop.
void fpe_handler(int, siginfo_t *info, void *context) {
    int code = error_for_signal_code(info->si_code);
    const auto *uc = static_cast<const ucontext_t *>(context);
    if (info->si_code != FPE_INTDIV && info->si_code != FPE_INTOVF && uc != nullptr &&
        uc->uc_mcontext.fpregs != nullptr) {
        const uint16_t status = uc->uc_mcontext.fpregs->swd;
        const uint16_t control = uc->uc_mcontext.fpregs->cwd;
        const uint16_t unmasked = status & static_cast<uint16_t>(~control) & fp_exception_bits;
        if (unmasked != 0) code = error_for_x87_exceptions(unmasked);
    }
    runtime_error(code);
}

} // namespace

uint16_t fp_control_word(uint8_t cls) {
    return cls == 3 ? control_word_387 : control_word_other;
}

void fp_classify() {
    TEST8087 = detect_class();
    classified = true;
}

void fp_classify_once() {
    if (!classified) fp_classify();
}

void fp_environment_start() {
    // The handler is in place before the control word unmasks the traps.
    struct sigaction action {};
    action.sa_sigaction = fpe_handler;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);

    load_control_word(fp_control_word(TEST8087));
}

void fp_start() {
    fp_classify();
    fp_environment_start();
}

// Out of line, so that every use is a real call of the C library routine
// that the caller cannot fold, hoist or merge.
[[gnu::noinline]] long double sin(long double x) {
    return ::sinl(x);
}

[[gnu::noinline]] long double exp(long double x) {
    return ::expl(x);
}

// FISTP rounds by the control word's rounding field, which is always to
// nearest, ties to even. A value outside the 32-bit range raises the invalid
// operation (run-time error 207 once the traps are on) rather than giving a
// wrapped number. The unmasked trap would only arrive at the next x87
// instruction, after the caller had taken the unwritten result, so FWAIT
// makes it arrive here.
int32_t round_to_int32(long double x) {
    int32_t result;
    __asm__("fistpl %0\n\t"
            "fwait"
            : "=m"(result)
            : "t"(x)
            : "st");
    return result;
}

fp_traps_masked::fp_traps_masked() : saved_cw_(store_control_word()) {
    load_control_word(saved_cw_ | fp_invalid | fp_zero_divide | fp_overflow);
}

// The flags go first: loading a control word that unmasks an exception still
// flagged would make the next x87 instruction trap.
fp_traps_masked::~fp_traps_masked() {
    __asm__ volatile("fnclex");
    load_control_word(saved_cw_);
}

} // namespace services
