// Every signal that would end the program, caught or not by name, leaves the
// terminal sound, and the program then dies of that very signal. ODDSUM is
// started directly or as the child of a shell (sh -c), and the signal comes
// at a prompt, at the picture or during a long drawing, on kitty, sixel and
// braille terminals.
#include "tests/hardening/programs.h"

#include <csignal>
#include <fstream>
#include <sys/wait.h>

namespace hardening {
namespace {

// The signals whose default action ends a process and that a program can
// catch (SIGINT ends ODDSUM with 255 instead, and SIGFPE is the x87 trap's).
std::vector<int> deadly_signals() {
    return {SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,   SIGBUS,    SIGILL,   SIGABRT,
            SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,   SIGXCPU,  SIGXFSZ,
            SIGTRAP, SIGSYS,  SIGIO,   SIGPWR,    SIGSTKFLT, SIGRTMIN, SIGRTMAX};
}

enum class place { prompt, picture, drawing };
const char *const place_names[] = {"at a prompt", "at the picture", "during a long drawing"};

struct terminal_kind {
    const char *name;
    const std::string &reply;
};
const terminal_kind kinds[] = {
    {"kitty", kitty_reply}, {"sixel", sixel_reply}, {"braille", plain_reply}};

// The program's process: the player's child, or the shell's child.
pid_t program_pid(terminal_player &p, bool through_shell) {
    if (!through_shell) return p.pid();
    for (int tries = 0; tries < 500; ++tries) {
        std::ifstream children("/proc/" + std::to_string(p.pid()) + "/task/" +
                               std::to_string(p.pid()) + "/children");
        pid_t child = 0;
        if (children >> child && child > 0) return child;
        p.pump(10);
    }
    return -1;
}

// Brings ODDSUM to the place; false when it did not get there.
bool go_to(terminal_player &p, place at, const std::string &reply) {
    if (at == place::prompt) return p.wait_for(order_prompt, 10000);
    if (!enter_values(p, at == place::drawing ? "32765" : "601", "25")) return false;
    const std::size_t from = p.output().size();
    p.type(" ");
    if (!p.wait_for(image_start(reply), 20000, from)) return false;
    if (at == place::picture) p.pump(200);
    return true;
}

// Each signal once, and the places, terminals and ways of starting taken in
// turn so that every combination of them comes up (3 x 3 x 2 = 18 of the 21
// cases); the whole cross product would run twenty times as long.
TEST(SignalEndings, EveryDeadlySignalRestoresAndThenEndsTheProgram) {
    const std::vector<int> signals = deadly_signals();
    for (std::size_t i = 0; i < signals.size(); ++i) {
        const int sig = signals[i];
        const std::size_t combination = i % 18;
        const place at = static_cast<place>(combination % 3);
        const terminal_kind &kind = kinds[combination / 3 % 3];
        const bool through_shell = combination / 9 == 1;
        SCOPED_TRACE(std::string(strsignal(sig)) + ", " + place_names[static_cast<int>(at)] + ", " +
                     kind.name + (through_shell ? ", sh -c" : ", direct"));
        player_setup s = oddsum_on(kind.reply);
        if (through_shell) s.argv = {"/bin/sh", "-c", std::string(ODDSUM_BIN) + "; exit $?"};
        terminal_player p(s);
        ASSERT_TRUE(go_to(p, at, kind.reply)) << p.output();
        const pid_t program = program_pid(p, through_shell);
        ASSERT_GT(program, 0);
        if (at == place::drawing) {
            EXPECT_EQ(p.output().find(continue_prompt), std::string::npos) << "drawing ended";
        }
        ::kill(program, sig);
        const int status = p.wait_exit(10000);
        if (through_shell) {
            // The shell gives 128 + the number of the signal its child died of.
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        } else {
            EXPECT_TRUE(died_of(status, sig)) << status;
        }
        expect_terminal_sound(p);
    }
}

} // namespace
} // namespace hardening
