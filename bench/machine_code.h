// What the compiler made of the measured loops: objdump's disassembly of a
// function, and checks on its instructions.
#pragma once

#include <string>

struct disassembly {
    bool found = false;
    std::string text; // the function's instructions, one per line
    bool has(const std::string &mnemonic) const;
    // The innermost loop: from the target of the last backward conditional
    // jump to that jump (empty when there is none).
    disassembly loop() const;
    bool calls() const;                             // any call instruction
    bool calls_to(const std::string &callee) const; // a call naming callee
};

// The function whose demangled name starts with `name` (e.g.
// "coprocessor_run()") in `binary`.
disassembly disassemble(const std::string &binary, const std::string &name);
