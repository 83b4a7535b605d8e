#include "tests/e2e/drawing_prompts.h"

std::string answer_drawing_prompts(user_terminal &t, const std::string &order,
                                   const std::string &max_x) {
    // The prompts' ends as the screen shows them (a screen keeps no
    // trailing blank).
    const struct {
        const char *prompt;
        std::string answer;
    } steps[] = {
        {"suggest about 601) :", order + "\r"},
        {"suggest about 25) :", max_x + "\r"},
        {"Press any key to draw graphs", ""},
    };
    for (const auto &step : steps) {
        if (!t.wait_for(step.prompt))
            return std::string("no \"") + step.prompt + "\"; the screen:\n" + t.screen();
        if (!step.answer.empty()) t.type(step.answer);
    }
    return "";
}
