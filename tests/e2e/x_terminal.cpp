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

#include "tests/support/end_session.h"
#include "tests/support/reap.h"
#include "tests/support/run_command.h"

namespace {

std::string run(const std::string &command) {
    return test_support::run_command(command).out;
}

// The private X server's screen: room for a terminal of 160 x 50 cells.
constexpr int screen_width = 1920;
constexpr int screen_height = 1200;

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

bool screen_image::save_png(const std::string &path) const {
    if (width <= 0 || height <= 0) return false;
    const std::string ppm = path + ".ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        out.write(reinterpret_cast<const char *>(rgb.data()),
                  static_cast<std::streamsize>(rgb.size()));
        if (!out) return false;
    }
    const bool ok = std::system((convert_program() + " " + test_support::shell_quoted(ppm) + " " +
                                 test_support::shell_quoted(path) + " 2>/dev/null")
                                    .c_str()) == 0;
    ::unlink(ppm.c_str());
    return ok;
}

x_terminal::x_terminal(const std::string &emulator, int cols, int rows, bool in_tmux,
                       const std::string &command)
    : emulator_(emulator), in_tmux_(in_tmux), cols_(cols), rows_(rows) {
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
    script << "echo $$ > " << dir_ << "/shell.pid\n"
           << "trap true INT TERM HUP QUIT\n"
           << command << "\n"
           << "echo $? > " << dir_ << "/status.tmp\n"
           << "mv " << dir_ << "/status.tmp " << dir_ << "/status\n"
           << "exec sleep 600\n";
    script.close();
    std::string inner = "sh " + dir_ + "/run.sh";
    if (logged()) {
        // The program's output logged on its way to the terminal, to be
        // read back (script passes the terminal's window size on).
        inner = "script -qfc " + test_support::shell_quoted(inner) + " " + dir_ + "/typescript";
    }
    if (in_tmux_) {
        // A client that detaches (a test's detach) attaches again at once.
        const std::string tmux =
            "tmux -S " + test_support::shell_quoted(tmux_server_.socket()) + " -f /dev/null";
        inner =
            tmux + " new-session " + test_support::shell_quoted(inner) + "; " + tmux + " attach";
    }
    const std::string geometry = std::to_string(cols) + "x" + std::to_string(rows);
    std::string launch;
    if (emulator_ == "kitty") {
        control_ = "unix:" + dir_ + "/kitty.socket";
        launch = "exec kitty -o allow_remote_control=yes --listen-on " + control_ +
                 " -o initial_window_width=" + std::to_string(cols) +
                 "c -o initial_window_height=" + std::to_string(rows) +
                 "c -o remember_window_size=no sh -c " + test_support::shell_quoted(inner);
    } else if (emulator_ == "mlterm") {
        launch = "exec mlterm --sbmod=none --geometry=" + geometry + "+0+0 -e sh -c " +
                 test_support::shell_quoted(inner);
    } else {
        launch = "exec xterm -ti vt340 -geometry " + geometry + "+0+0 -e sh -c " +
                 test_support::shell_quoted(inner);
    }
    term_pid_ = start(launch, display_, dir_ + "/terminal.log");
}

x_terminal::~x_terminal() {
    // The script's shell, the program and the shell's last sleep end with
    // their session, while the terminal still holds it: in the tmux pane,
    // or the one the terminal started.
    tmux_server_.end();
    if (!in_tmux_) {
        std::ifstream pid_file(dir_ + "/shell.pid");
        pid_t shell = 0;
        const pid_t sid = pid_file >> shell ? test_support::session_of(shell) : 0;
        if (sid > 0 && sid != ::getsid(0)) test_support::end_session(sid);
    }
    stop(term_pid_);
    stop(x_pid_);
    if (std::system(("rm -rf " + test_support::shell_quoted(dir_)).c_str()) != 0) {
    }
}

std::string x_terminal::tmux(const std::string &args) {
    return tmux_server_.run(args + " 2>&1");
}

bool x_terminal::logged() const {
    return !in_tmux_ && emulator_ != "kitty";
}

std::string x_terminal::screen() {
    if (in_tmux_) return tmux("capture-pane -p -t 0");
    if (logged()) {
        std::ifstream log(dir_ + "/typescript", std::ios::binary);
        std::stringstream s;
        s << log.rdbuf();
        return s.str();
    }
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
    if (logged()) {
        // X key events into the window: the pointer in it gives it the
        // keyboard (there is no window manager).
        const std::string x = "DISPLAY=:" + std::to_string(display_) + " xdotool ";
        window_geometry();
        run(x + "mousemove 20 20");
        std::size_t from = 0;
        while (from < text.size()) {
            const std::size_t cr = text.find('\r', from);
            const std::string part = text.substr(from, cr - from);
            if (!part.empty()) run(x + "type --delay 20 -- " + test_support::shell_quoted(part));
            if (cr == std::string::npos) break;
            run(x + "key Return");
            from = cr + 1;
        }
        return;
    }
    std::ofstream keys(dir_ + "/keys");
    keys << text;
    keys.close();
    run("kitty @ --to " + control_ + " send-text --stdin < " + dir_ + "/keys");
}

namespace {

// Geometry: W x H of one window, false when xdotool does not know it.
bool geometry_of(const std::string &xdotool, const std::string &id, int &w, int &h) {
    const std::string out = run(xdotool + "getwindowgeometry " + id + " 2>/dev/null");
    const std::size_t at = out.find("Geometry: ");
    return at != std::string::npos && std::sscanf(out.c_str() + at, "Geometry: %dx%d", &w, &h) == 2;
}

} // namespace

void x_terminal::window_geometry() {
    const std::string x = "DISPLAY=:" + std::to_string(display_) + " xdotool ";
    if (!window_.empty()) {
        // Read again: the window may have been resized.
        geometry_of(x, window_, win_w_, win_h_);
        return;
    }
    // The terminal's top-level window: the largest of its process's windows.
    std::istringstream ids(run("timeout 60 env " + x + "search --sync --pid " +
                               std::to_string(term_pid_) + " 2>/dev/null"));
    std::string id;
    int best = 0;
    while (ids >> id) {
        int w = 0, h = 0;
        if (!geometry_of(x, id, w, h) || w * h <= best) continue;
        best = w * h;
        window_ = id;
        win_w_ = w;
        win_h_ = h;
    }
}

int x_terminal::window_width() {
    window_geometry();
    return win_w_;
}
int x_terminal::window_height() {
    window_geometry();
    return win_h_;
}

int x_terminal::text_left() const {
    return emulator_ == "kitty" ? 0 : 2;
}
int x_terminal::text_top() const {
    return text_left();
}

// Whole cells: kitty's window can be a pixel or two wider or higher than
// its cells (it sizes the window in points).
int x_terminal::cell_width() {
    const int w = window_width() - 2 * text_left();
    return cols_ > 0 && w >= cols_ ? w / cols_ : 0;
}
int x_terminal::cell_height() {
    const int h = window_height() - 2 * text_top();
    return rows_ > 0 && h >= rows_ ? h / rows_ : 0;
}

screen_image x_terminal::screenshot() {
    screen_image image;
    window_geometry();
    if (window_.empty()) return image;
    const std::string raw =
        run("xwd -id " + window_ + " -nobdrs -silent -display :" + std::to_string(display_) +
            " | " + convert_program() + " xwd:- -depth 8 rgb:-");
    const std::size_t size = static_cast<std::size_t>(win_w_) * win_h_ * 3;
    if (raw.size() != size) return image;
    image.width = win_w_;
    image.height = win_h_;
    image.rgb.assign(raw.begin(), raw.end());
    return image;
}

void x_terminal::resize_window(int width, int height) {
    window_geometry();
    if (window_.empty()) return;
    run("DISPLAY=:" + std::to_string(display_) + " xdotool windowsize --sync " + window_ + " " +
        std::to_string(width) + " " + std::to_string(height) + " 2>/dev/null");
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
