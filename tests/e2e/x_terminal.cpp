#include "tests/e2e/x_terminal.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/reap.h"
#include "tests/support/run_command.h"

namespace {

std::string run(const std::string &command) {
    return test_support::run_command(command).out;
}

// The private X server's screen.
constexpr int screen_width = 1024;
constexpr int screen_height = 768;

void pause_ms(long ms) {
    timespec t = {ms / 1000, (ms % 1000) * 1000 * 1000};
    nanosleep(&t, nullptr);
}

bool exists(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Starts `command` under /bin/sh with the extra environment, output to
// `log` (or /dev/null), in a process group of its own.
int start(const std::string &command, int display, const std::string &log = "/dev/null") {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        if (in >= 0) ::dup2(in, STDIN_FILENO);
        ::setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
        ::setenv("LANG", "C.UTF-8", 1);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ::unsetenv("TMUX");
        ::unsetenv("TMUX_PANE");
        ::unsetenv("LC_ALL");
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

void stop(int pid) {
    if (pid <= 0) return;
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    test_support::reap_within(pid, 5000, [] {});
}

std::string convert_program() {
    return exists("/usr/bin/convert-im6.q16") ? "convert-im6.q16" : "convert";
}

} // namespace

bool screen_image::white(int x, int y) const {
    const uint8_t *p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return p[0] > 200 && p[1] > 200 && p[2] > 200;
}
bool screen_image::black(int x, int y) const {
    const uint8_t *p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return p[0] < 50 && p[1] < 50 && p[2] < 50;
}
bool screen_image::green(int x, int y) const {
    const uint8_t *p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return p[1] > 150 && p[0] < 100 && p[2] < 100;
}

x_terminal::x_terminal(const std::string &emulator, int cols, int rows, bool in_tmux,
                       const std::string &command)
    : emulator_(emulator), in_tmux_(in_tmux) {
    char templ[] = "/tmp/x-terminal-XXXXXX";
    if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    for (int n = 0; n < 50 && display_ == 0; ++n) {
        const int d = 100 + (getpid() * 7 + n * 13) % 800;
        if (!exists("/tmp/.X11-unix/X" + std::to_string(d)) &&
            !exists("/tmp/.X" + std::to_string(d) + "-lock"))
            display_ = d;
    }
    if (display_ == 0) {
        why_ = "no free X display number";
        return;
    }
    x_pid_ = start("exec Xvfb :" + std::to_string(display_) + " -screen 0 " +
                       std::to_string(screen_width) + "x" + std::to_string(screen_height) +
                       "x24 -nolisten tcp",
                   0, dir_ + "/xvfb.log");
    const std::string x_socket = "/tmp/.X11-unix/X" + std::to_string(display_);
    for (int i = 0; i < 200 && !exists(x_socket); ++i) {
        int status = 0;
        if (::waitpid(x_pid_, &status, WNOHANG) == x_pid_) {
            x_pid_ = -1;
            break;
        }
        pause_ms(50);
    }
    if (!exists(x_socket)) {
        std::ifstream log(dir_ + "/xvfb.log");
        std::stringstream s;
        s << log.rdbuf();
        why_ = "the X server (Xvfb) did not start: " + s.str().substr(0, 300);
        return;
    }
    x_started_ = true;

    std::ofstream script(dir_ + "/run.sh");
    script << "trap true INT TERM HUP QUIT\n"
           << command << "\n"
           << "echo $? > " << dir_ << "/status.tmp\n"
           << "mv " << dir_ << "/status.tmp " << dir_ << "/status\n"
           << "exec sleep 600\n";
    script.close();
    std::string inner = "sh " + dir_ + "/run.sh";
    if (in_tmux_) {
        socket_ = "x-terminal-" + std::to_string(getpid()) + "-" + dir_.substr(dir_.size() - 6);
        inner = "tmux -L " + socket_ + " -f /dev/null new-session " +
                test_support::shell_quoted(inner) + "; tmux -L " + socket_ + " attach";
    }
    const std::string geometry = std::to_string(cols) + "x" + std::to_string(rows);
    std::string launch;
    if (emulator_ == "kitty") {
        control_ = "unix:" + dir_ + "/kitty.socket";
        launch = "exec kitty -o allow_remote_control=yes --listen-on " + control_ +
                 " -o initial_window_width=" + std::to_string(cols) +
                 "c -o initial_window_height=" + std::to_string(rows) +
                 "c -o remember_window_size=no sh -c " + test_support::shell_quoted(inner);
    } else {
        launch = "exec xterm -ti vt340 -geometry " + geometry + "+0+0 -e sh -c " +
                 test_support::shell_quoted(inner);
    }
    term_pid_ = start(launch, display_, dir_ + "/terminal.log");
}

x_terminal::~x_terminal() {
    if (!socket_.empty()) run("tmux -L " + socket_ + " kill-server 2>/dev/null");
    stop(term_pid_);
    stop(x_pid_);
    if (std::system(("rm -rf " + test_support::shell_quoted(dir_)).c_str()) != 0) {
    }
}

std::string x_terminal::tmux(const std::string &args) {
    std::string out = run("tmux -L " + socket_ + " " + args + " 2>&1");
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::string x_terminal::screen() {
    if (in_tmux_) return tmux("capture-pane -p -t 0");
    return run("kitty @ --to " + control_ + " get-text 2>/dev/null");
}

bool x_terminal::wait_for(const std::string &text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (screen().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pause_ms(100);
    }
    return true;
}

bool x_terminal::ready(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::string s = screen();
        if (s.find_first_not_of(" \n") != std::string::npos) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        pause_ms(200);
    }
}

void x_terminal::type(const std::string &text) {
    if (in_tmux_) {
        std::size_t from = 0;
        while (from < text.size()) {
            const std::size_t cr = text.find('\r', from);
            const std::string part = text.substr(from, cr - from);
            if (!part.empty()) tmux("send-keys -t 0 -l -- " + test_support::shell_quoted(part));
            if (cr == std::string::npos) break;
            tmux("send-keys -t 0 Enter");
            from = cr + 1;
        }
        return;
    }
    std::ofstream keys(dir_ + "/keys");
    keys << text;
    keys.close();
    run("kitty @ --to " + control_ + " send-text --stdin < " + dir_ + "/keys");
}

void x_terminal::window_geometry() {
    const std::string d = "DISPLAY=:" + std::to_string(display_) + " ";
    const std::string cls = emulator_ == "kitty" ? "kitty" : "xterm";
    const std::string out = run(d + "xdotool search --sync --class " + cls +
                                " getwindowgeometry 2>/dev/null | head -3");
    const std::size_t at = out.find("Geometry: ");
    if (at != std::string::npos) std::sscanf(out.c_str() + at, "Geometry: %dx%d", &win_w_, &win_h_);
}

int x_terminal::window_width() {
    if (win_w_ == 0) window_geometry();
    return win_w_;
}
int x_terminal::window_height() {
    if (win_h_ == 0) window_geometry();
    return win_h_;
}

screen_image x_terminal::screenshot() {
    screen_image image;
    const std::string raw = run("xwd -root -silent -display :" + std::to_string(display_) + " | " +
                                convert_program() + " xwd:- -depth 8 rgb:-");
    const std::size_t size = static_cast<std::size_t>(screen_width) * screen_height * 3;
    if (raw.size() != size) return image;
    image.width = screen_width;
    image.height = screen_height;
    image.rgb.assign(raw.begin(), raw.end());
    return image;
}

screen_image x_terminal::window_shot() {
    screen_image image;
    const std::string d = "DISPLAY=:" + std::to_string(display_) + " ";
    const std::string cls = emulator_ == "kitty" ? "kitty" : "xterm";
    std::string id = run(d + "xdotool search --class " + cls + " 2>/dev/null | head -1");
    while (!id.empty() && id.back() == '\n')
        id.pop_back();
    if (id.empty()) return image;
    window_geometry();
    const std::string raw =
        run("xwd -silent -nobdrs -id " + id + " -display :" + std::to_string(display_) + " | " +
            convert_program() + " xwd:- -depth 8 rgb:-");
    if (win_w_ <= 0 || raw.size() != static_cast<std::size_t>(win_w_) * win_h_ * 3) return image;
    image.width = win_w_;
    image.height = win_h_;
    image.rgb.assign(raw.begin(), raw.end());
    return image;
}

void x_terminal::resize_window(int width, int height) {
    const std::string d = "DISPLAY=:" + std::to_string(display_) + " ";
    const std::string cls = emulator_ == "kitty" ? "kitty" : "xterm";
    run(d + "xdotool search --class " + cls + " windowsize --sync %@ " + std::to_string(width) +
        " " + std::to_string(height) + " 2>/dev/null");
    win_w_ = win_h_ = 0;
}

std::optional<int> x_terminal::exit_status(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::ifstream in(dir_ + "/status");
        int status = 0;
        if (in >> status) return status;
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        pause_ms(100);
    }
}
