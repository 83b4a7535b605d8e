// The fake terminal as a row of settings of the tests' terminal player: the
// child runs the action in a forked copy of the test on a raw terminal, and
// its report goes through a file that outlives it.
#include "fake_terminal.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "tests/support/terminal_player.h"
#include "tests/support/write_fully.h"

namespace {

// How long a run may take before the test gives up on it.
constexpr int give_up_ms = 20000;

void set_or_unset(const char *name, const char *value) {
    if (value != nullptr)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

std::string read_whole(std::FILE *file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    return text;
}

} // namespace

fake_terminal_run run_on_fake_terminal(const fake_terminal_setup &setup,
                                       const std::function<std::string()> &action) {
    fake_terminal_run run;
    std::FILE *report = std::tmpfile();
    if (report == nullptr) return run;

    test_support::player_setup player;
    player.cols = setup.cols;
    player.rows = setup.rows;
    player.xpixel = setup.xpixel;
    player.ypixel = setup.ypixel;
    player.raw = true;
    if (setup.reply != nullptr) player.reply = setup.reply;
    player.reply_delay_ms = setup.reply_delay_ms;
    player.reply_split_at = setup.split_at;
    player.reply_split_gap_ms = setup.split_gap_ms;
    if (!setup.stdin_tty) player.stdin_path = "/dev/null";
    player.stdout_pipe = !setup.stdout_tty;
    player.body = [&] {
        set_or_unset("TERM", setup.term);
        ::setenv("LC_ALL", setup.lc_all, 1);
        // Unless the test names one, the fake terminal is no tmux pane that
        // tmux commands could reach.
        for (const auto &[name, value] :
             {std::pair{"GRAPHICS_DRIVER", setup.graphics_driver}, std::pair{"TMUX", setup.tmux},
              std::pair{"TMUX_PANE", setup.tmux_pane}, std::pair{"STY", setup.sty}})
            set_or_unset(name, value);
        test_support::write_fully(::fileno(report), action());
    };

    {
        test_support::terminal_player p(player);
        if (setup.type_after != nullptr && p.wait_for(setup.type_after, give_up_ms))
            p.type(setup.typed);
        const int status = p.wait_exit(give_up_ms);
        if (status >= 0 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
        run.written = p.output();
    }
    run.report = read_whole(report);
    std::fclose(report);
    return run;
}
