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
//   leave         switch the cursor off and register the sequence that
//                 switches it on again
//   string        start a DCS string and leave it open
//   halt:N        halt_program(N)
//   crash         die of SIGSEGV
//   sleep:MS      sleep
// After the last command the program returns from main.
#include "services/console.h"
#include "services/fpservices.h"
#include "services/runtime_error.h"
#include "services/terminal.h"
#include "services/terminal_replies.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void on_wait() {
    rt::write_text("<wait>");
}

void on_wait_ask() {
    rt::set_reply_handler([](std::string_view) {});
    const long long deadline = rt::monotonic_ms() + 2000;
    rt::replies_expect(deadline);
    rt::write_text("\x1b[c");
    rt::flush_output();
    rt::replies_await(deadline);
}

void run(const std::string &command) {
    auto argument = [&](const char *name) -> const char * {
        std::string prefix = std::string(name) + ":";
        return command.rfind(prefix, 0) == 0 ? command.c_str() + prefix.size() : nullptr;
    };
    if (command == "raw") {
        rt::console_start();
    } else if (command == "fp") {
        rt::fp_start();
    } else if (command == "int") {
        int16_t v = rt::read_integer();
        rt::check_io();
        rt::write_text("int ");
        rt::write_integer(v);
        rt::write_line();
    } else if (command == "real") {
        long double v = rt::read_real();
        rt::check_io();
        char text[64];
        std::snprintf(text, sizeof text, "real %.21Lg", v);
        rt::write_text(text);
        rt::write_line();
    } else if (command == "key") {
        uint8_t k = rt::read_key();
        rt::check_io();
        rt::write_text("key ");
        rt::write_integer(k);
        rt::write_line();
    } else if (const char *t = argument("text")) {
        rt::write_text(t);
    } else if (command == "line") {
        rt::write_line();
    } else if (command == "flush") {
        rt::flush_output();
    } else if (command == "clear") {
        rt::clear_screen();
    } else if (command == "hook") {
        rt::set_wait_hook(on_wait);
    } else if (command == "askhook") {
        rt::set_wait_hook(on_wait_ask);
    } else if (command == "leave") {
        rt::write_text("\x1b[?25l");
        rt::terminal_set_leave_sequence("\x1b[?25h", 6);
    } else if (command == "string") {
        rt::terminal_mark_string_open(true);
        rt::write_text("\x1bP0;0;0q");
        rt::flush_output();
    } else if (const char *n = argument("halt")) {
        rt::halt_program(std::atoi(n));
    } else if (command == "crash") {
        std::raise(SIGSEGV);
    } else if (const char *ms = argument("sleep")) {
        ::usleep(static_cast<useconds_t>(std::atoi(ms)) * 1000);
    } else {
        std::fprintf(stderr, "console_probe: unknown command %s\n", command.c_str());
        std::exit(125);
    }
    rt::check_io();
}

} // namespace

int main(int argc, char **argv) {
    rt::runtime_start();
    for (int i = 1; i < argc; ++i)
        run(argv[i]);
    return 0;
}
