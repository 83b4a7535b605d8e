// termprobe: a diagnostic of the graphics detection, for a report in one
// paste. It sends the detection's queries as ODDSUM would, prints each query
// written and each reply with its arrival time, and the driver and screen
// size that ODDSUM would choose. Every byte that came from the terminal is
// printed escaped (ESC as \e, other control bytes and non-ASCII as \xNN, a
// backslash as \\), so that no reply is sent back to the terminal as a
// sequence. The queries are asked on the alternate screen, and the report
// is written once it is left: what a terminal prints of a query it does not
// know (qterminal, cool-retro-term and zutty print the kitty query's
// payload, and a "p" of the DECRQM query) goes with that screen, and the
// user's screen is as it was, the report below it. No dialogue; the
// terminal is restored on every ending; exit 0. The report's first line
// names the release; --version and --help print and end before anything
// goes to the terminal, and any other argument is refused (status 2).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "graphics/detect/detect.h"
#include "graphics/detection_run.h"
#include "graphics/drivers.h"
#include "graphics/graph.h"
#include "graphics/tmux/outer_detect.h"
#include "graphics/tmux/pane.h"
#include "graphics/tmux/pane_view.h"
#include "graphics/tmux/passthrough_option.h"
#include "services/console.h"
#include "services/input_source.h"
#include "services/terminal.h"
#include "services/terminal_replies.h"
#include "services/terminal_sequences.h"

namespace {

// What the probe keeps while it runs.
struct probe_state {
    long long sent_at_ms = 0; // when the last queries were written
    // The queries are being asked on the alternate screen: the report's
    // lines wait in `held` until the user's screen is back.
    bool aside = false;
    std::vector<std::string> held;
};

probe_state probe;

std::string escaped(std::string_view bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (const char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (ch == services::seq::esc) {
            out += "\\e";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The pane's name as the environment gave it, escaped: it goes back to the
// terminal.
std::string pane_name() {
    const std::string &pane = graphics::tmux_pane_id();
    return pane.empty() ? "(no pane)" : escaped(pane);
}

void line(const std::string &text) {
    if (probe.aside) {
        probe.held.push_back(text);
        return;
    }
    services::write_text(text);
    services::write_line();
}

void write_raw(const char *bytes) {
    services::write_bytes(bytes, std::strlen(bytes));
    services::flush_output();
}

// Queries go out where the detection would send them: a terminal on
// standard output with a TERM that is not "dumb".
bool queries_may_go() {
    const char *term = std::getenv("TERM");
    return services::stdout_is_terminal() && term != nullptr && *term != '\0' &&
           std::strcmp(term, "dumb") != 0;
}

// To the alternate screen before the first query; an ending on a signal
// comes back from it.
void step_aside() {
    services::terminal_set_leave_sequence(services::seq::main_screen,
                                          sizeof services::seq::main_screen - 1);
    write_raw(services::seq::alternate_screen);
    write_raw("termprobe: asking the terminal; the report follows on your screen\r\n");
    probe.aside = true;
}

// Back to the user's screen once the terminal has answered (or the wait for
// late replies is over), and the report written there.
void step_back() {
    write_raw(services::seq::main_screen);
    services::terminal_set_leave_sequence(nullptr, 0);
    probe.aside = false;
    for (const std::string &text : probe.held)
        line(text);
    probe.held.clear();
}

void on_sent(std::string_view bytes, int deadline_ms) {
    probe.sent_at_ms = services::monotonic_ms();
    line("query (waiting at most " + std::to_string(deadline_ms) + " ms): " + escaped(bytes));
}

void on_reply(std::string_view reply) {
    line("reply after " + std::to_string(services::monotonic_ms() - probe.sent_at_ms) +
         " ms: " + escaped(reply));
}

// Inside tmux: the pane's allow-passthrough as found, whether the outer
// terminal was asked through it, and the way the picture would go. With no
// client attached the detection leaves the option alone and does not read
// it: it is read here.
void tmux_lines(const graphics::adapter &found) {
    const graphics::tmux_detection_record &r = graphics::last_tmux_detection();
    const bool attached = graphics::tmux_clients_of_pane().count > 0;
    const graphics::tmux_passthrough_state o =
        r.option.inside ? r.option : graphics::tmux_passthrough_read();
    std::string option;
    if (o.readable)
        option = "\"" + o.own + "\" (in force \"" + o.effective + "\")";
    else if (o.inside)
        option = "(no such option: tmux before 3.3 passes every wrapped string)";
    else
        option = "(tmux did not answer)";
    line("tmux pane " + pane_name() + ": allow-passthrough as found " + option +
         (o.changed ? ", turned on for the graphics screen" : ""));
    line(std::string("passthrough allowed for the asking: ") +
         (r.passthrough   ? "yes"
          : r.multiplexer ? "no (a client of the pane is itself a multiplexer)"
          : attached      ? "no (allow-passthrough could not be turned on)"
                          : "no (no client attached: no terminal around tmux)"));
    line(std::string("outer terminal: ") + r.outer);
    if (found.driver == graphics::driver_kitty || found.driver == graphics::driver_sixel) {
        line(std::string("images ") + (found.output == graphics::output_kind::tmux_pane
                                           ? "through passthrough to the outer terminal"
                                           : "plainly to tmux"));
    } else {
        const graphics::driver_row *row = graphics::find_driver(found.driver);
        line(std::string("no images: the ") + (row != nullptr ? row->name : "?") +
             " driver writes characters to the pane");
    }
    // Put back at once: no graphics screen follows.
    graphics::tmux_passthrough_restore();
}

std::string environment_value(const char *name) {
    const char *v = std::getenv(name);
    if (v == nullptr) return "(unset)";
    // Built up in place: GCC 12 at -O3 warns falsely (-Wrestrict) about a
    // literal + temporary string here.
    std::string quoted = "\"";
    quoted += escaped(v);
    quoted += '"';
    return quoted;
}

constexpr char usage[] = "usage: termprobe [--version | --help]\n"
                         "Asks the terminal what ODDSUM's graphics detection asks and reports\n"
                         "each query, each reply with its arrival time, and the driver and screen\n"
                         "size ODDSUM would choose. Paste the report into a bug report.\n"
                         "  --version  print the version and end\n"
                         "  --help     print this and end\n";

// The options, before anything is sent to the terminal: --version and
// --help print on standard output (status 0), anything else prints the
// usage on standard error (status 2). -1 when there is none: the probe runs.
int take_options(int argc, char **argv) {
    if (argc < 2) return -1;
    const std::string_view option = argv[1];
    const bool known = option == "--version" || option == "--help";
    if (argc == 2 && known) {
        std::fputs(option == "--version" ? "termprobe " TERMPROBE_VERSION "\n" : usage, stdout);
        return 0;
    }
    // The first argument that is not a lone option of ours.
    std::fprintf(stderr, "termprobe: unknown argument: %s\n%s", argv[known ? 2 : 1], usage);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (const int status = take_options(argc, argv); status >= 0) return status;
    services::runtime_start();
    services::console_start();
    if (queries_may_go()) step_aside();

    line("termprobe " TERMPROBE_VERSION
         ": what the graphics detection asks and what it would choose");
    for (const char *name : {"TERM", "TMUX", "TMUX_PANE", "GRAPHICS_DRIVER", "LANG", "LC_ALL"})
        line(std::string(name) + " = " + environment_value(name));
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0)
        line("window: " + std::to_string(ws.ws_col) + " x " + std::to_string(ws.ws_row) +
             " cells, " + std::to_string(ws.ws_xpixel) + " x " + std::to_string(ws.ws_ypixel) +
             " pixels");
    if (graphics::driver_override().ignored)
        line("GRAPHICS_DRIVER names no driver and is ignored; it takes " +
             graphics::driver_names());
    services::flush_output();

    graphics::detection_observer observer;
    observer.sent = on_sent;
    observer.reply = on_reply;
    graphics::observe_detection(observer);

    graphics::adapter found;
    const int16_t code = graphics::detect_adapter(found);
    if (code != graphics::grOk) {
        line("no driver: graphics error " + std::to_string(code) + ", " +
             graphics::grapherrormsg(code));
    } else {
        const graphics::driver_row *row = graphics::find_driver(found.driver);
        if (services::replies_outstanding() > 0) line("no DA1 reply before the deadline");
        line("driver " + std::string(row != nullptr ? row->name : "?") + ", screen " +
             std::to_string(found.width) + " x " + std::to_string(found.height) +
             " pixels, synchronized output " + (found.sync ? "yes" : "no"));
        const graphics::tmux_pane_check pane = graphics::check_tmux_pane();
        if (pane == graphics::tmux_pane_check::ours)
            tmux_lines(found);
        else if (pane == graphics::tmux_pane_check::gone)
            line("tmux pane " + pane_name() +
                 ": TMUX names a tmux server that is gone; detected as outside tmux");
        else if (pane != graphics::tmux_pane_check::none)
            line("tmux pane " + pane_name() +
                 ": not this terminal's (TMUX inherited, or tmux could not be asked)");
        // Replies still on their way are shown as they come, up to twice
        // the long deadline after the queries: they count for the next
        // drawing.
        if (services::replies_outstanding() > 0) {
            line("waiting for late replies");
            services::flush_output();
            services::replies_await(probe.sent_at_ms + 2LL * graphics::long_deadline_ms);
        }
    }
    if (probe.aside) step_back();
    services::halt_program(0);
}
