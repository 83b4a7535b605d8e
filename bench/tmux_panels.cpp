#include "bench/tmux_panels.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;
constexpr auto step_deadline = std::chrono::seconds(120); // one prompt, or one drawing

// The replies of a kitty terminal of 100 x 40 cells of 10 x 20 pixels to
// the queries it may be sent (by ODDSUM, directly or through tmux's
// passthrough, and by the tmux client itself).
struct query_reply {
    const char *query;
    const char *reply;
};
const query_reply replies[] = {
    {"\x1b[c", "\x1b[?62;22c"},
    {"\x1b[0c", "\x1b[?62;22c"},
    {"\x1b[>c", "\x1b[>1;4000;29c"},
    {"\x1b[>0q", "\x1bP>|kitty(0.26.5)\x1b\\"},
    {"\x1b[>q", "\x1bP>|kitty(0.26.5)\x1b\\"},
    {"\x1b[16t", "\x1b[6;20;10t"},
    {"\x1b[14t", "\x1b[4;800;1000t"},
    {"\x1b[6n", "\x1b[1;1R"},
    {"\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\", "\x1b_Gi=31;OK\x1b\\"},
};

// A pseudo-terminal whose other end reads everything written to it, answers
// the queries above and keeps the text written since the last mark.
class answering_terminal {
  public:
    answering_terminal() {
        winsize ws{};
        ws.ws_col = 100;
        ws.ws_row = 40;
        ws.ws_xpixel = 1000;
        ws.ws_ypixel = 800;
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        reader_ = std::thread([this] { read_loop(); });
    }
    ~answering_terminal() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    answering_terminal(const answering_terminal &) = delete;
    answering_terminal &operator=(const answering_terminal &) = delete;

    bool ready() const { return master_ >= 0; }

    // Starts argv on the terminal as
    // a session leader.
    bool start(const std::vector<std::string> &argv) {
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, STDIN_FILENO);
            dup2(slave_, STDOUT_FILENO);
            dup2(slave_, STDERR_FILENO);
            close(master_);
            close(slave_);
            unsetenv("TMUX");
            unsetenv("TMUX_PANE");
            unsetenv("STY");
            unsetenv("GRAPHICS_DRIVER");
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            std::vector<char *> args;
            for (const std::string &a : argv)
                args.push_back(const_cast<char *>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        return true;
    }

    // Keys typed.
    void type(const std::string &keys) {
        std::lock_guard<std::mutex> hold(write_lock_);
        (void)!write(master_, keys.data(), keys.size());
    }

    // Waits until the text since the last mark contains `what`, at most
    // `patience`.
    bool wait_for(const std::string &what, clock_type::duration patience = step_deadline) {
        const auto deadline = clock_type::now() + patience;
        while (clock_type::now() < deadline) {
            {
                std::lock_guard<std::mutex> hold(text_lock_);
                if (text_.find(what) != std::string::npos) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The text since the last mark, and a new mark.
    std::string take_text() {
        std::lock_guard<std::mutex> hold(text_lock_);
        std::string t;
        t.swap(text_);
        return t;
    }

    long long bytes() const { return bytes_; }
    pid_t pid() const { return pid_; }

    // Waits up to 30 s for the program to end.
    bool wait_end() {
        const auto deadline = clock_type::now() + std::chrono::seconds(30);
        while (clock_type::now() < deadline) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

  private:
    void read_loop() {
        std::string window; // the last bytes, for queries split between reads
        char buf[65536];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            bytes_ += n;
            const std::size_t old = window.size();
            window.append(buf, static_cast<std::size_t>(n));
            // Answered in the order asked: a round of queries ends with
            // DA1, whose reply must come last.
            std::vector<std::pair<std::size_t, const char *>> asked;
            for (const query_reply &q : replies) {
                const std::size_t len = std::strlen(q.query);
                // Only queries that end in the new bytes.
                const std::size_t from = old >= len ? old - len + 1 : 0;
                for (std::size_t at = window.find(q.query, from); at != std::string::npos;
                     at = window.find(q.query, at + 1))
                    asked.emplace_back(at, q.reply);
            }
            std::sort(asked.begin(), asked.end());
            for (const auto &[at, reply] : asked)
                type(reply);
            if (window.size() > 256) window.erase(0, window.size() - 256);
            // The printable text, for the prompts and the report; images
            // (long runs of base64 inside strings) are left out.
            std::lock_guard<std::mutex> hold(text_lock_);
            for (ssize_t i = 0; i < n; ++i) {
                const char c = buf[i];
                if (c == '\x1b') in_escape_ = true;
                if (in_escape_) {
                    // A string (DCS, APC) ends with ST; a sequence with a
                    // final byte.
                    if (c == '\\' && last_ == '\x1b') in_escape_ = false;
                    if (!in_string_ && last_ == '\x1b' && (c == 'P' || c == '_')) in_string_ = true;
                    if (!in_string_ && last_ != '\x1b' && c != '\x1b' && c >= '@' && c <= '~' &&
                        c != '[')
                        in_escape_ = false;
                    if (!in_escape_) in_string_ = false;
                } else if (c == '\n' || (c >= ' ' && c <= '~')) {
                    text_ += c;
                }
                last_ = c;
            }
            if (text_.size() > 1'000'000) text_.erase(0, text_.size() - 100'000);
        }
    }

    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> bytes_{0};
    std::mutex write_lock_, text_lock_;
    std::string text_;
    bool in_escape_ = false, in_string_ = false;
    char last_ = 0;
};

// CPU seconds (user and system) process `pid` has used, all its threads;
// with `thread`, that thread of it only.
double process_cpu_s(pid_t pid, pid_t thread = 0) {
    std::ifstream in(thread > 0 ? "/proc/" + std::to_string(pid) + "/task/" +
                                      std::to_string(thread) + "/stat"
                                : "/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int k = 3; k <= 15 && rest >> field; ++k) {
        if (k == 14) utime = std::stoull(field);
        if (k == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The output of a command line run by the shell, bounded by `timeout`.
std::string output_of(const std::string &command) {
    std::string out;
    std::FILE *p = popen(("timeout 10 " + command + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// The report's two times from ODDSUM's text.
bool read_times(const std::string &text, panel_times &t) {
    static const std::regex lib(R"(Runtime library "sin" : *([0-9]+\.[0-9]+) seconds)");
    static const std::regex fsin(R"(FPUPACK "s_sin" *: *([0-9]+\.[0-9]+) seconds)");
    std::smatch m;
    if (!std::regex_search(text, m, lib)) return false;
    t.library = std::stod(m[1]);
    if (!std::regex_search(text, m, fsin)) return false;
    t.fsin = std::stod(m[1]);
    return true;
}

} // namespace

namespace {

// The steps of one pass: the order, the maximum x and the key that starts
// the drawing typed at their prompts (`shown(text)` waits until the screen
// shows the text), `at_start` and `at_end` run around the drawing; the
// report is left on the screen.
template <typename Shown, typename AtStart, typename AtEnd>
bool one_pass(answering_terminal &term, int order, Shown shown, AtStart at_start, AtEnd at_end,
              std::string &how) {
    if (!shown("suggest about 601) :")) return how = "no order prompt", false;
    term.type(std::to_string(order) + "\r");
    if (!shown("suggest about 25) :")) return how = "no maximum-x prompt", false;
    term.type("25\r");
    if (!shown("Press any key to draw graphs")) return how = "no key prompt", false;
    at_start();
    term.type(" ");
    // The key that leaves the picture, typed ahead: the program reads it
    // once both panels are drawn and the picture shown whole.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    term.type(" ");
    if (!shown("Press any key to continue")) return how = "no report after the drawing", false;
    at_end();
    return true;
}

// Outside: ODDSUM on the terminal itself.
bool pass_outside(const std::string &oddsum, int order, tmux_panels_timing &t) {
    answering_terminal term;
    if (!term.ready() || !term.start({oddsum})) return t.how = "no terminal", false;
    std::string text;
    auto shown = [&](const std::string &what) {
        if (!term.wait_for(what)) return false;
        text += term.take_text();
        return true;
    };
    double cpu0 = 0, main0 = 0;
    long long bytes0 = 0;
    if (!one_pass(
            term, order, shown,
            [&] {
                cpu0 = process_cpu_s(term.pid());
                main0 = process_cpu_s(term.pid(), term.pid());
                bytes0 = term.bytes();
            },
            [&] {
                t.program_cpu_outside.push_back(process_cpu_s(term.pid()) - cpu0);
                t.main_cpu_outside.push_back(process_cpu_s(term.pid(), term.pid()) - main0);
                t.bytes_outside.push_back(static_cast<double>(term.bytes() - bytes0));
            },
            t.how)) {
        t.how += " outside tmux; the screen's text ended with: " +
                 text.substr(text.size() > 300 ? text.size() - 300 : 0) + term.take_text();
        return false;
    }
    panel_times times;
    if (!read_times(text, times)) return t.how = "no times in the report outside tmux", false;
    t.outside.push_back(times);
    term.type("q");
    term.wait_end();
    return true;
}

// Inside: the same terminal is a tmux client; ODDSUM runs in its pane.
bool pass_inside(const std::string &oddsum, int order, const std::string &socket,
                 tmux_panels_timing &t) {
    const std::string tmux = "env -u TMUX tmux -S " + socket + " ";
    answering_terminal term;
    if (!term.ready() || !term.start({"tmux", "-S", socket, "-f", "/dev/null", "new-session", "-x",
                                      "100", "-y", "40", "exec " + oddsum}))
        return t.how = "no terminal", false;
    auto screen = [&] { return output_of(tmux + "capture-pane -p"); };
    // tmux draws the pane's text into its client's terminal as it comes, so
    // the text is waited for there. A run of tmux (capture-pane) costs a
    // process of its own and a turn of the server while the panels are
    // timed, so the pane itself is read only once a second, for a text
    // that tmux's redraw split with cursor moves.
    auto shown = [&](const std::string &what) {
        const auto deadline = clock_type::now() + step_deadline;
        while (clock_type::now() < deadline) {
            if (term.wait_for(what, std::chrono::seconds(1))) return true;
            if (screen().find(what) != std::string::npos) return true;
        }
        return false;
    };
    pid_t server = -1, program = -1;
    double server0 = 0, program0 = 0, main0 = 0;
    long long bytes0 = 0;
    const bool passed = one_pass(
        term, order, shown,
        [&] {
            server = std::atoi(output_of(tmux + "display -p '#{pid}'").c_str());
            program = std::atoi(output_of(tmux + "display -p '#{pane_pid}'").c_str());
            server0 = process_cpu_s(server);
            program0 = process_cpu_s(program);
            main0 = process_cpu_s(program, program);
            bytes0 = term.bytes();
        },
        [&] {
            t.server_cpu.push_back(process_cpu_s(server) - server0);
            t.program_cpu.push_back(process_cpu_s(program) - program0);
            t.main_cpu.push_back(process_cpu_s(program, program) - main0);
            t.bytes_inside.push_back(static_cast<double>(term.bytes() - bytes0));
        },
        t.how);
    panel_times times;
    const bool read = passed && read_times(screen(), times);
    term.type("q");
    term.wait_end();
    (void)!std::system((tmux + "kill-server 2>/dev/null").c_str());
    if (!passed) return false;
    if (!read) return t.how = "no times in the report inside tmux", false;
    t.inside.push_back(times);
    return true;
}

} // namespace

tmux_panels_timing time_panels_in_tmux(const std::string &oddsum, int passes, int order) {
    tmux_panels_timing t;
    t.order = order;
    char dir_template[] = "/tmp/tmux-panels-XXXXXX";
    if (mkdtemp(dir_template) == nullptr) return t.how = "no temporary folder", t;
    const std::string dir = dir_template;
    const std::string socket = dir + "/socket";
    t.ran = true;
    // Which way goes first alternates, so that what a run leaves behind
    // for the next (caches, the processor's clock) falls on both alike.
    for (int pass = 0; pass < passes && t.ran; ++pass)
        t.ran = pass % 2 == 0
                    ? pass_outside(oddsum, order, t) && pass_inside(oddsum, order, socket, t)
                    : pass_inside(oddsum, order, socket, t) && pass_outside(oddsum, order, t);
    std::remove(socket.c_str());
    rmdir(dir.c_str());
    return t;
}
