// The built SINBENCH: what it writes and how it ends, and its machine code,
// which proves what each of the two loops executes per evaluation.
#include "sinbench/texts.h"
#include "tests/support/child_process.h"
#include "tests/support/run_command.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test_support::run_program;

const std::string three_lines = std::string(sinbench_text::library_run) + "\n" +
                                sinbench_text::coprocessor_run + "\n" + sinbench_text::done + "\n";

const std::string no_coprocessor =
    "There is no co-processor installed in this computer!\n"
    "This program requires at least a 386 with a 387 co-processor.\n";

// Both programs refuse a machine without the co-processor with the check's
// two lines and nothing before them: ODDSUM neither clears the screen nor
// writes its title first.
TEST(SinbenchProgram, OutputAndStatusByCoprocessorClass) {
    struct Case {
        const char *program;
        std::vector<std::string> env;
        std::string out;
        int status;
    };
    const Case cases[] = {
        {SINBENCH_PATH, {}, three_lines, 0},          {SINBENCH_PATH, {"87=Y"}, three_lines, 0},
        {SINBENCH_PATH, {"87=N"}, no_coprocessor, 1}, {SINBENCH_PATH, {"87="}, no_coprocessor, 1},
        {ODDSUM_PATH, {"87=N"}, no_coprocessor, 1},   {ODDSUM_PATH, {"87="}, no_coprocessor, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.program) + (c.env.empty() ? " 87 unset" : " " + c.env[0]));
        const auto result = run_program(c.program, c.env);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

// Each line is written before the run it announces: the first before any
// library sine, the second after all 300000 of them, and the closing line
// after the co-processor run. The probe marks each write with the library
// sines made so far and the run counter, which it then sets to -1; a run
// between two lines sets it again to 300000.
TEST(SinbenchProgram, EachLineComesBeforeItsRun) {
    const auto probe = run_program(ANNOUNCE_PROBE_PATH, {});
    EXPECT_EQ(probe.status, 0);
    const std::vector<std::string> marks = {"[0 0]", "[300000 300000]", "[300000 300000]"};
    std::istringstream marked(probe.out), plain(run_program(SINBENCH_PATH, {}).out);
    std::string marked_line, plain_line;
    for (const std::string &mark : marks) {
        ASSERT_TRUE(std::getline(marked, marked_line));
        ASSERT_TRUE(std::getline(plain, plain_line));
        EXPECT_EQ(marked_line, mark + plain_line);
    }
    EXPECT_FALSE(std::getline(marked, marked_line)) << "no more writes";
}

TEST(SinbenchProgram, FullOutputIsTheWriteErrorStop) {
    const auto result = run_program(SINBENCH_PATH, {}, "/dev/full");
    EXPECT_EQ(result.status, 101);
    EXPECT_NE(result.err.find("Runtime error 101"), std::string::npos) << result.err;
}

struct instruction {
    unsigned long address;
    std::string mnemonic;
    std::string operands;
};

// The instructions of one function in `objdump -d -C` output.
std::vector<instruction> function_code(const std::string &listing, const std::string &name) {
    std::vector<instruction> code;
    std::istringstream in(listing);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside) {
            inside = line.size() > name.size() + 3 && line.ends_with("<" + name + ">:") &&
                     line.find(' ') != std::string::npos;
            continue;
        }
        if (line.empty()) break;
        const auto colon = line.find(":\t");
        if (colon == std::string::npos) continue;
        instruction insn{};
        insn.address = std::stoul(line.substr(0, colon), nullptr, 16);
        std::istringstream rest(line.substr(colon + 2));
        rest >> insn.mnemonic;
        std::getline(rest >> std::ws, insn.operands);
        code.push_back(insn);
    }
    return code;
}

// The instructions from the target of the function's backward branch to the
// branch itself: the loop body with its counter.
std::vector<instruction> loop_of(const std::vector<instruction> &code) {
    for (const instruction &insn : code) {
        if (insn.mnemonic.empty() || insn.mnemonic[0] != 'j') continue;
        const unsigned long target = std::stoul(insn.operands, nullptr, 16);
        if (target >= insn.address) continue;
        std::vector<instruction> body;
        for (const instruction &i : code) {
            if (i.address >= target && i.address <= insn.address) body.push_back(i);
        }
        return body;
    }
    return {};
}

std::string disassembly() {
    const std::string command =
        std::string(OBJDUMP_PATH) + " -d -C --no-show-raw-insn -M suffix " SINBENCH_PATH " 2>&1";
    return test_support::run_command(command).out;
}

std::string describe(const std::vector<instruction> &code) {
    std::string text;
    for (const instruction &i : code)
        text += i.mnemonic + " " + i.operands + "\n";
    return text;
}

bool stores_sine_value(const instruction &i) {
    return i.mnemonic == "fstpt" && i.operands.find("<sine_value>") != std::string::npos;
}

TEST(SinbenchProgram, CoprocessorLoopIsLoadFsinStoreAndTheCounter) {
    const auto loop = loop_of(function_code(disassembly(), "coprocessor_run()"));
    ASSERT_FALSE(loop.empty());
    SCOPED_TRACE(describe(loop));
    // Besides the x87 load, FSIN and store, only the counter's moves, add and
    // compare and the branches (and alignment padding).
    const std::set<std::string> counter_work = {"movl", "addl", "cmpl", "jne", "je",
                                                "jmp",  "nop",  "nopw", "nopl"};
    int loads = 0, sines = 0, stores = 0;
    bool stored_after_sine = false;
    for (const instruction &i : loop) {
        if (i.mnemonic == "fld" || i.mnemonic == "fldt") {
            ++loads;
        } else if (i.mnemonic == "fsin") {
            ++sines;
        } else if (stores_sine_value(i)) {
            ++stores;
            stored_after_sine = sines == 1;
        } else {
            EXPECT_TRUE(counter_work.count(i.mnemonic)) << "unexpected: " << i.mnemonic;
        }
    }
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(sines, 1);
    EXPECT_EQ(stores, 1);
    EXPECT_TRUE(stored_after_sine);
}

TEST(SinbenchProgram, LibraryLoopCallsTheLibrarySine) {
    const std::string listing = disassembly();
    const auto loop = loop_of(function_code(listing, "library_run()"));
    ASSERT_FALSE(loop.empty());
    SCOPED_TRACE(describe(loop));
    int calls = 0, stores = 0;
    for (const instruction &i : loop) {
        if (i.mnemonic.starts_with("call")) {
            ++calls;
            EXPECT_NE(i.operands.find("<services::sin(long double)>"), std::string::npos);
        }
        if (stores_sine_value(i)) ++stores;
        EXPECT_NE(i.mnemonic, "fsin");
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(stores, 1);

    // services::sin goes on into the C library's sinl.
    const auto sine = function_code(listing, "services::sin(long double)");
    bool reaches_sinl = false;
    for (const instruction &i : sine) {
        if ((i.mnemonic.starts_with("call") || i.mnemonic.starts_with("jmp")) &&
            i.operands.find("<sinl") != std::string::npos) {
            reaches_sinl = true;
        }
    }
    EXPECT_TRUE(reaches_sinl) << describe(sine);
}

} // namespace
