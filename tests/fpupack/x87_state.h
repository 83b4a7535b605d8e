// Reading and setting the x87 control and status words in tests, and a
// fixture that gives every test the default environment back.
#pragma once

#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>

namespace test_support {

// The control word as loaded: bit 6 is reserved and reads as 1 whatever was
// loaded, so it is cleared here (1332 hex reads back as 1372 hex).
inline uint16_t control_word() {
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw & ~0x40;
}

inline uint16_t status_word() {
    uint16_t sw;
    __asm__ volatile("fnstsw %0" : "=m"(sw));
    return sw;
}

// The tag word: 0xFFFF when every register of the x87 stack is empty.
inline uint16_t tag_word() {
    struct {
        uint16_t control, pad0, status, pad1, tag, pad2;
        uint32_t rest[4];
    } env;
    __asm__ volatile("fnstenv %0\n\tfldenv %0" : "=m"(env));
    return env.tag;
}

inline void set_control_word(uint16_t cw) {
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(cw));
}

// Linux starts a process with control word 37F hex: everything masked.
constexpr uint16_t linux_default_control_word = 0x037F;

// Restores the masked environment and the default SIGFPE action after a test
// that ran the floating-point start-up in this process.
class x87_fixture : public ::testing::Test {
  protected:
    void TearDown() override {
        set_control_word(linux_default_control_word);
        std::signal(SIGFPE, SIG_DFL);
    }
};

} // namespace test_support
