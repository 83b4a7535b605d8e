// The co-processor check: the exact lines and exit status for each class,
// observed from a child process since check_387 ends the program.
#include "fpupack/fpupack.h"
#include "services/console.h"
#include "services/fpservices.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int returned = 42; // the child's status when check_387 returned

const std::string requirement = "This program requires at least a 386 with a 387 co-processor.\n";

test_support::child_result check_in_child(uint8_t cls, const char *stdout_path = nullptr) {
    return test_support::run_forked(
        [cls] {
            services::runtime_start();
            services::TEST8087 = cls;
            fpupack::check_387();
            services::halt_program(returned); // flushes anything written
        },
        stdout_path);
}

TEST(Check387, WritesTheClassMessageAndEnds) {
    struct Case {
        uint8_t cls;
        std::string out;
        int status;
    };
    const Case cases[] = {
        {0, "There is no co-processor installed in this computer!\n" + requirement, 1},
        {1, "This is an XT class computer with an 8087 installed!\n" + requirement, 1},
        {2, "This is an AT class computer with an 80287 installed!\n" + requirement, 1},
        {3, "", returned},
        {4, "Quarvex initialisation error : TEST8087 = 4\n", 2},
        {255, "Quarvex initialisation error : TEST8087 = 255\n", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cls));
        const auto result = check_in_child(c.cls);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

// A message that cannot be written stops with the write error instead.
TEST(Check387, FailedWriteIsTheRunTimeErrorStop) {
    for (uint8_t cls : {0, 4}) {
        SCOPED_TRACE(static_cast<int>(cls));
        const auto result = check_in_child(cls, "/dev/full");
        EXPECT_EQ(result.status, 101);
        EXPECT_NE(result.err.find("Runtime error 101"), std::string::npos) << result.err;
    }
}

} // namespace
