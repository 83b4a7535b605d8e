/*
 * Runs objdump on a binary, cuts one function out of its output and answers questions about the
 * instructions by searching the text. disassemble stores lines that begin with a hexadecimal
 * address, and loop depends on that address to find where a jump leads. Since loop returns another
 * disassembly, has and the call checks work on a loop as they do on a whole function. When objdump
 * cannot be started or the name is not met, found stays false and the text empty.
 */
#include "bench/machine_code.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Compares whole blank-separated words, so "jl" is not found in a line whose mnemonic is "jle".
bool word_in(const std::string &line, const std::string &word) {
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        if (w == word) return true;
    return false;
}

} // namespace

bool disassembly::has(const std::string &mnemonic) const {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (word_in(line, mnemonic)) return true;
    return false;
}

disassembly disassembly::loop() const {
    // Lines read "3e91: jle    3e68 <wave_sum_387(short, float)+0x28>".
    std::vector<std::string> lines;
    std::vector<unsigned long> addresses;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
        addresses.push_back(std::stoul(line, nullptr, 16));
    }
    disassembly body;
    // The search goes from the end, so the first jump that fits is the last one in the text. In
    // the example above, the jump at 3e91 fits because its target 3e68 is lower.
    for (std::size_t k = lines.size(); k-- > 0;) {
        std::istringstream words(lines[k]);
        std::string address, mnemonic, target;
        words >> address >> mnemonic >> target;
        if (mnemonic.size() < 2 || mnemonic[0] != 'j' || mnemonic == "jmp") continue;
        const unsigned long to = std::strtoul(target.c_str(), nullptr, 16);
        if (to >= addresses[k]) continue;
        // The body is picked by address and includes the jump itself: 3e68 through 3e91 in the
        // example.
        for (std::size_t j = 0; j <= k; ++j)
            if (addresses[j] >= to) body.text += lines[j] + "\n";
        body.found = true;
        break;
    }
    return body;
}

bool disassembly::calls() const {
    return has("call");
}

bool disassembly::calls_to(const std::string &callee) const {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (word_in(line, "call") && line.find(callee) != std::string::npos) return true;
    return false;
}

disassembly disassemble(const std::string &binary, const std::string &name) {
    disassembly d;
    const std::string command =
        std::string(OBJDUMP_PATH) + " -d -C --no-show-raw-insn '" + binary + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return d;
    // A function starts with "address <name>:" and ends at a blank line.
    const std::string head = "<" + name;
    char buffer[4096];
    bool inside = false;
    while (std::fgets(buffer, sizeof buffer, pipe.get())) {
        std::string line(buffer);
        if (!inside) {
            const std::size_t at = line.find(head);
            // In a header the first blank stands right before the '<'. An instruction that names
            // the function as its target is indented, so its first blank comes earlier and the
            // line is not taken for the header.
            inside = at != std::string::npos && line.find(">:") != std::string::npos &&
                     line.find(' ') == at - 1;
            d.found = d.found || inside;
            continue;
        }
        if (line == "\n") break;
        // "  401234:\tfldt   0x...(%rip)" -> "401234: fldt   0x...(%rip)"
        const std::size_t first = line.find_first_not_of(' ');
        line = line.substr(first == std::string::npos ? 0 : first);
        for (char &c : line)
            if (c == '\t') c = ' ';
        d.text += line;
    }
    return d;
}
