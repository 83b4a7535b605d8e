// A small program that does the console operations named on its command
// line, one after another, so that tests can watch a real process: its
// output, its exit status and the terminal it leaves behind.
//
//   raw           console_start (raw mode when standard input is a terminal)
//   fp            fp_start (x87 traps unmasked)
//   int / real    read a number and write "int N" / "real X" on a line
//   key           read a key and write "key N" on a line
//   text:T        write T          line   end the line
//   flush         flush the output
//   clear         clear the screen
//   hook          set a wait hook that writes "<wait>"
//   askhook       set a wait hook that asks the terminal (DA1) and awaits
//                 its reply, as the graphics layer does inside tmux
//   due:MS        a DA1 reply is outstanding, due in MS milliseconds (a
//                 negative MS: overdue already), as after a write of
//                 queries that nothing answered yet
//   ask:MS        ask the terminal (DA1) and await its reply at most MS
//                 milliseconds, as the graphics layer's detection does
//   taken         write "taken " and every reply taken so far, each
//                 followed by "|", with ESC written as "^["
//   leave         switch the cursor off and register the sequence that
//                 switches it on again
//   string        start a DCS string and leave it open
//   halt:N        halt_program(N)
//   crash         die of SIGSEGV
//   sleep:MS      sleep
// After the last command the program returns from main.
#include "services/console.h"
#include "services/error_stop.h"
#include "services/fpservices.h"
#include "services/input_source.h"
#include "services/terminal.h"
#include "services/terminal_replies.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The replies taken by the handler of "ask", in order.
std::string taken_replies;

void take_reply(std::string_view reply) {
    for (const char c : reply)
        taken_replies += c == '\x1b' ? std::string("^[") : std::string(1, c);
    taken_replies += '|';
}

void ask(int wait_ms) {
    services::set_reply_handler(take_reply);
    const long long deadline = services::monotonic_ms() + wait_ms;
    services::replies_expect(deadline);
    services::write_text("\x1b[c");
    services::flush_output();
    services::replies_await(deadline);
}

void on_wait() {
    services::write_text("<wait>");
}

void on_wait_ask() {
    services::set_reply_handler([](std::string_view) {});
    const long long deadline = services::monotonic_ms() + 2000;
    services::replies_expect(deadline);
    services::write_text("\x1b[c");
    services::flush_output();
    services::replies_await(deadline);
}

void run(const std::string &command) {
    auto argument = [&](const char *name) -> const char * {
        std::string prefix = std::string(name) + ":";
        return command.rfind(prefix, 0) == 0 ? command.c_str() + prefix.size() : nullptr;
    };
    if (command == "raw") {
        services::console_start();
    } else if (command == "fp") {
        services::fp_start();
    } else if (command == "int") {
        int16_t v = services::read_integer();
        services::check_io();
        services::write_text("int ");
        services::write_integer(v);
        services::write_line();
    } else if (command == "real") {
        long double v = services::read_real();
        services::check_io();
        char text[64];
        std::snprintf(text, sizeof text, "real %.21Lg", v);
        services::write_text(text);
        services::write_line();
    } else if (command == "key") {
        uint8_t k = services::read_key();
        services::check_io();
        services::write_text("key ");
        services::write_integer(k);
        services::write_line();
    } else if (const char *t = argument("text")) {
        services::write_text(t);
    } else if (command == "line") {
        services::write_line();
    } else if (command == "flush") {
        services::flush_output();
    } else if (command == "clear") {
        services::clear_screen();
    } else if (command == "hook") {
        services::set_wait_hook(on_wait);
    } else if (command == "askhook") {
        services::set_wait_hook(on_wait_ask);
    } else if (const char *ms = argument("due")) {
        services::replies_expect(services::monotonic_ms() + std::atoi(ms));
    } else if (const char *ms = argument("ask")) {
        ask(std::atoi(ms));
    } else if (command == "taken") {
        services::write_text(("taken " + taken_replies).c_str());
    } else if (command == "leave") {
        services::write_text("\x1b[?25l");
        services::terminal_set_leave_sequence("\x1b[?25h", 6);
    } else if (command == "string") {
        services::terminal_mark_string_open(true);
        services::write_text("\x1bP0;0;0q");
        services::flush_output();
    } else if (const char *n = argument("halt")) {
        services::halt_program(std::atoi(n));
    } else if (command == "crash") {
        std::raise(SIGSEGV);
    } else if (const char *ms = argument("sleep")) {
        ::usleep(static_cast<useconds_t>(std::atoi(ms)) * 1000);
    } else {
        std::fprintf(stderr, "console_probe: unknown command %s\n", command.c_str());
        ::_exit(125); // standard error is unbuffered: the message is out
    }
    services::check_io();
}

} // namespace

int main(int argc, char **argv) {
    services::runtime_start();
    for (int i = 1; i < argc; ++i)
        run(argv[i]);
    return 0;
}
