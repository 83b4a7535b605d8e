// The steps from ODDSUM's first prompt to its drawing, on any terminal a
// test types at (a tmux pane, a real emulator).
#pragma once

#include <string>

#include "tests/e2e/user_terminal.h"

// Answers the order and maximum-x prompts with `order` and `max_x` (the
// order prompt must be on its way) and waits for the key prompt that starts
// the drawing. "" when every prompt came; otherwise the prompt that did not,
// and the screen then.
std::string answer_drawing_prompts(user_terminal &t, const std::string &order,
                                   const std::string &max_x);
