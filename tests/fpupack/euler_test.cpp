// Euler's number on both ways: the x87 sequence for class 3 and the library
// exponential for every other class. The test executable wraps expl to count
// the calls of the library exponential.
#include "fpupack/fpupack.h"
#include "services/fpservices.h"
#include "tests/fpupack/x87_state.h"
#include "tests/support/counted_wrap.h"
#include "tests/support/extended_bits.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>

TEST_SUPPORT_COUNTED_WRAP(expl, expl_calls)

namespace {

using test_support::bits_of;
using test_support::extended_bits;

// e = 2.B7E151628AED2A6ABF71... hex. As an extended value the significand is
// ADF85458A2BB4A9A followed by binary 1011..., so the nearest value rounds up.
constexpr extended_bits nearest_e{0xADF85458A2BB4A9BULL, 0x4000};
// The neighbours of that value: the x87 F2XM1 is not required to round
// correctly, so the co-processor's e may be one unit in the last place off.
constexpr extended_bits e_below{0xADF85458A2BB4A9AULL, 0x4000};
constexpr extended_bits e_above{0xADF85458A2BB4A9CULL, 0x4000};

class Euler : public test_support::x87_fixture {
  protected:
    void SetUp() override {
        // As in the programs, the floating-point start-up has classified the
        // co-processor, so the initialisation keeps the class set here.
        services::fp_classify();
        saved_class_ = services::TEST8087;
        // The environment the start-up sets for class 3; the sequence runs at
        // extended precision with the traps on.
        test_support::set_control_word(services::fp_control_word(3));
    }
    void TearDown() override {
        services::TEST8087 = saved_class_;
        x87_fixture::TearDown();
    }

    // Runs the initialisation for a class, with the stores cleared first so a
    // missing one shows.
    void init_for_class(uint8_t cls) {
        services::TEST8087 = cls;
        fpupack::s_euler = 0.0f;
        fpupack::d_euler = 0.0;
        fpupack::x_euler = 0.0L;
        expl_calls = 0;
        fpupack::fpupack_init();
    }

  private:
    uint8_t saved_class_ = 0;
};

void expect_single_and_double_of_e() {
    EXPECT_EQ(std::bit_cast<uint32_t>(fpupack::s_euler), 0x402DF854u);
    EXPECT_EQ(std::bit_cast<uint64_t>(fpupack::d_euler), 0x4005BF0A8B145769ull);
    // Each rounded directly from the extended value.
    EXPECT_EQ(fpupack::s_euler, static_cast<float>(fpupack::x_euler));
    EXPECT_EQ(fpupack::d_euler, static_cast<double>(fpupack::x_euler));
}

TEST_F(Euler, Class3UsesTheCoprocessorSequence) {
    init_for_class(3);
    const uint16_t tags = test_support::tag_word();
    EXPECT_TRUE(fpupack::is_387);
    EXPECT_EQ(expl_calls, 0);
    expect_single_and_double_of_e();
    const extended_bits x = bits_of(fpupack::x_euler);
    EXPECT_TRUE(x == nearest_e || x == e_below || x == e_above)
        << std::hex << x.sign_exponent << ":" << x.significand;
    // The last store pops: the register stack is left empty, as found.
    EXPECT_EQ(tags, 0xFFFF);
}

TEST_F(Euler, OtherClassesUseTheLibraryExponentialOnce) {
    for (uint8_t cls : {0, 1, 2, 4, 255}) {
        SCOPED_TRACE(static_cast<int>(cls));
        init_for_class(cls);
        EXPECT_FALSE(fpupack::is_387);
        EXPECT_EQ(expl_calls, 1);
        expect_single_and_double_of_e();
        EXPECT_EQ(bits_of(fpupack::x_euler), nearest_e);
    }
}

} // namespace
