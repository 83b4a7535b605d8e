// What SINBENCH writes: a line before each run and one at the end. The
// program writes them from here and the tests read them back from here.
#pragma once

namespace sinbench_text {

inline constexpr char library_run[] = "Doing 300000 sines using library routine ...";
inline constexpr char coprocessor_run[] = "Doing 300000 sines using FPUPACK routine ...";
inline constexpr char done[] = "Done! See the speed difference?";

} // namespace sinbench_text
