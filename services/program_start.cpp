// Start of the run-time: the signal handlers that make every way out of the
// program (Ctrl+C, termination, hang-up, a crash) restore the terminal, and
// the final flush of the output at a normal exit.
#include "services/console.h"
#include "services/error_stop.h"
#include "services/output_buffer.h"
#include "services/terminal.h"
#include "services/terminal_replies.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace services {

namespace {

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    ::sigaction(sig, &sa, nullptr);
}

// An ending's handler: every other signal that a handler catches waits
// while it runs (a continuation would take the terminal back, a stop would
// stop the program halfway out, another ending would cut this one short).
// The crashes stay deliverable, and so does `sig` itself, which the
// handler raises again to end by it.
void install_ending(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigfillset(&sa.sa_mask);
    for (int crash : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS, sig})
        sigdelset(&sa.sa_mask, crash);
    sa.sa_flags = flags;
    ::sigaction(sig, &sa, nullptr);
}

// Ctrl+C: the program ends with 255, whatever it was doing, once the replies
// to terminal queries still on their way have come (at most until they are
// due), so that none reaches the shell.
void on_interrupt(int) {
    terminal_drain_replies();
    terminal_restore();
    _exit(err_break);
}

// Termination, hang-up, quit, crashes and the other deadly signals: restore,
// then die of the same signal so that the parent sees why. The handler was reset to the default
// on entry (SA_RESETHAND) and the signal is not blocked (SA_NODEFER).
void on_fatal_signal(int sig) {
    terminal_restore();
    ::raise(sig);
    _exit(128 + sig);
}

// Ctrl+Z: the shell gets its screen and settings back while we are stopped
// (the way an ending leaves them); SIGCONT brings ours back. When the stop
// does not happen (the kernel discards it in an orphaned process group) the
// SIGCONT handler does not run, so we go on with a resume of our own.
// SIGTSTP stays blocked while the handler runs: a second Ctrl+Z that comes
// while the screen is being left (which may wait for a slow link) is held,
// and merges with the stop raised below, so that it neither stops us halfway
// nor stops us again after fg.
void on_stop(int) {
    terminal_suspend();
    install(SIGTSTP, SIG_DFL, 0);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    ::raise(SIGTSTP);                               // held, one with any that came meanwhile
    ::pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr); // stops here until SIGCONT
    ::pthread_sigmask(SIG_BLOCK, &tstp, nullptr);
    if (terminal_suspended()) terminal_resume();
    install(SIGTSTP, on_stop, SA_RESTART);
}

// Going on after any stop (also SIGSTOP, which cannot be caught): in the
// foreground, raw mode and the screen again, and the main flow repaints.
// In the background nothing: fg continues us again once we own the terminal.
void on_continue(int) {
    terminal_resume();
}

// A new window size: the main flow shows the whole screen again.
void on_resize(int) {
    terminal_note_resize();
}

// The signals whose default action ends the program and that a handler can
// catch (SIGINT has its own; SIGFPE belongs to the x87 traps; SIGKILL cannot
// be caught). The real-time signals end it too and are added at run time.
constexpr int fatal_signals[] = {
    SIGTERM,   SIGHUP,  SIGQUIT, SIGSEGV, SIGBUS,  SIGILL, SIGABRT, SIGUSR1, SIGUSR2,   SIGALRM,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGTRAP, SIGSYS, SIGIO,   SIGPWR,  SIGSTKFLT,
};

// A normal exit (return from main, exit()) writes what is still buffered;
// output lost there is the run-time error 101, not a successful end.
void at_exit() {
    if (!flush_output()) runtime_error(err_write_failed);
    terminal_drain_replies();
    terminal_restore();
}

} // namespace

void runtime_start() {
    install_ending(SIGINT, on_interrupt, 0);
    for (int sig : fatal_signals)
        install_ending(sig, on_fatal_signal, SA_RESETHAND | SA_NODEFER);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        install_ending(sig, on_fatal_signal, SA_RESETHAND | SA_NODEFER);
    install(SIGTSTP, on_stop, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
    install(SIGWINCH, on_resize, SA_RESTART);
    // A closed pipe on standard output is a failed write (101), not a silent
    // death that would leave the terminal raw.
    install(SIGPIPE, SIG_IGN, 0);
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(at_exit);
    }
}

} // namespace services
