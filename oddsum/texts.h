// What ODDSUM writes: the dialogue's lines and prompts, the report's labels
// and the graphics failure report. The program writes them from here and the
// tests read them back from here.
#pragma once

namespace oddsum_text {

inline constexpr char banner[] = "            ODDSUM version 1.0 (c) 2026 The FPUPACK developers";
inline constexpr char purpose_1[] =
    "This program demonstrates the speed of the FPUPACKX unit by plotting";
inline constexpr char purpose_2[] = "a square wave graph calculated from adding odd harmonics.";

inline constexpr char order_request[] = "Enter an odd value for the order of the calculations";
inline constexpr char order_prompt[] = "(in the range 1 to 32765, suggest about 601) : ";
inline constexpr char x_prompt[] = "Enter the maximum X value (suggest about 25) : ";
inline constexpr char top_graph[] =
    " >>>> The first (top) graph is drawn using the runtime library \"sin\"";
inline constexpr char bottom_graph[] =
    " >>>> The second (bottom) graph is drawn using FPUPACKX \"s_sin\"";
inline constexpr char draw_prompt[] = "Press any key to draw graphs (Q to quit) ...";
inline constexpr char continue_prompt[] = "Press any key to continue (Q to quit) ...";

// The report: "Timings for N sine calculations are:", then one line a panel,
// the label, the seconds in eight columns and the unit.
inline constexpr char timings_before[] = "Timings for ";
inline constexpr char timings_after[] = " sine calculations are:";
inline constexpr char library_label[] = "  Runtime library \"sin\" : ";
inline constexpr char fpupack_label[] = "  FPUPACK \"s_sin\"       : ";
inline constexpr char seconds_unit[] = " seconds.";

// When the graphics screen cannot be opened: the first line quotes the
// graphics error message.
inline constexpr char graphics_error_before[] = "**** Error selecting graphics : \"";
inline constexpr char graphics_error_after[] = "\"";
inline constexpr char program_aborted[] = "     Program aborted ...";

} // namespace oddsum_text
