#include "tests/e2e/x_terminal.h"

#include <algorithm>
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

// The private X server's screen: room for a terminal of 200 x 60 cells of
// 10 x 22 pixels (mlterm's) and its borders.
constexpr int screen_width = 2048;
constexpr int screen_height = 1400;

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

// True when `program` is found on PATH.
bool on_path(const std::string &program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The colour of the cells that mark the text area (SGR 48;2: tmux passes it
// on as colour 201 of 256, the same magenta).
bool marker(const screen_image &s, int x, int y) {
    const uint8_t *p = &s.rgb[(static_cast<std::size_t>(y) * s.width + x) * 3];
    return p[0] > 220 && p[1] < 40 && p[2] > 220;
}

void write_file(const std::string &path, const std::string &text) {
    std::ofstream out(path);
    out << text;
}

// konsole's configuration in `home`: a profile of cols x rows with its
// usual 1-pixel margin but without scroll bar or the marks of scrolled
// lines beside the text (they would only widen the window), no menu bar
// and no toolbars, so that the window is the text area. konsole keeps
// toolbars visible or not in QMainWindow's saved state only: this is the
// state konsole 22.12 saves, with the "shown" byte of both toolbars
// (mainToolBar, sessionToolbar) 0.
void configure_konsole(const std::string &home, int cols, int rows) {
    for (const char *sub : {"/.config", "/.local", "/.local/share", "/.local/share/konsole"})
        ::mkdir((home + sub).c_str(), 0700);
    const std::string size =
        "TerminalColumns=" + std::to_string(cols) + "\nTerminalRows=" + std::to_string(rows) + "\n";
    write_file(home + "/.local/share/konsole/oddsum-test.profile",
               "[General]\nName=oddsum-test\nParent=FALLBACK/\n" + size +
                   "TerminalCenter=false\n\n"
                   "[Scrolling]\nScrollBarPosition=2\nHighlightScrolledLines=false\n");
    write_file(home + "/.config/konsolerc",
               "[General]\nConfigVersion=1\n\n"
               "[KonsoleWindow]\nRememberWindowSize=false\n\n"
               "[MainWindow]\nMenuBar=Disabled\nToolBarsMovable=Disabled\n"
               "RestorePositionForNextInstance=false\n"
               "State=AAAA/wAAAAD9AAAAAQAAAAAAAAAAAAAA"
               "APwCAAAAAvsAAAAiAFEAdQBpAGMAawBDAG8AbQBtAGEAbgBkAHMARABvAGMAawAAAAAA/////wAA"
               "ATcA////+wAAABwAUwBTAEgATQBhAG4AYQBnAGUAcgBEAG8AYwBrAAAAAAD/////AAAA5gD///8A"
               "AAMoAAACqAAAAAQAAAAEAAAACAAAAAj8AAAAAQAAAAIAAAACAAAAFgBtAGEAaQBuAFQAbwBvAGwA"
               "QgBhAHIAAAAAAP////8AAAAAAAAAAAAAABwAcwBlAHMAcwBpAG8AbgBUAG8AbwBsAGIAYQByAAAA"
               "AKD/////AAAAAAAAAAA=\n");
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
    // The programs it takes: foot runs in weston.
    std::vector<std::string> programs = {"Xvfb", emulator};
    if (emulator == "foot") programs.emplace_back("weston");
    for (const std::string &program : programs)
        if (!on_path(program)) {
            why_ = program + " is not installed";
            return;
        }
    installed_ = true;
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
           << "trap true INT TERM HUP QUIT\n";
    if (measured()) {
        // Once the terminal (or the pane) has its size: a magenta cell at
        // its top left and one at its bottom right, without the cursor,
        // until the test has found them; then a clean screen.
        const int pane_rows = in_tmux_ ? rows - 1 : rows;
        script << "i=0; while [ \"$(stty size)\" != '" << pane_rows << " " << cols
               << "' ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i+1)); done\n"
               << "printf '\\033[?25l\\033[H\\033[2J\\033[48;2;255;0;255m \\033[" << pane_rows
               << ";" << cols << "H \\033[0m'\n"
               << ": > " << dir_ << "/marked\n"
               << "i=0; while [ ! -e " << dir_
               << "/measured ] && [ $i -lt 900 ]; do sleep 0.1; i=$((i+1)); done\n"
               << "printf '\\033[H\\033[2J\\033[?25h'\n";
    }
    script << command << "\n"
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
    } else if (emulator_ == "konsole") {
        // Its own HOME and XDG folders, and no D-Bus session bus: nothing
        // of the user's configuration or session is read or changed.
        const std::string home = dir_ + "/home";
        ::mkdir(home.c_str(), 0700);
        ::mkdir((dir_ + "/runtime").c_str(), 0700);
        configure_konsole(home, cols, rows);
        launch = "HOME=" + home + " XDG_CONFIG_HOME=" + home + "/.config XDG_DATA_HOME=" + home +
                 "/.local/share XDG_CACHE_HOME=" + home + "/.cache XDG_RUNTIME_DIR=" + dir_ +
                 "/runtime DBUS_SESSION_BUS_ADDRESS=disabled: exec konsole --separate "
                 "--profile oddsum-test --hide-menubar --hide-tabbar --notransparency -e sh -c " +
                 test_support::shell_quoted(inner);
    } else if (emulator_ == "foot") {
        // weston's X11 backend (software rendering) with its desktop shell,
        // no panel and no idle blanking, and foot in it once its socket is
        // there; the process group holds both.
        const std::string home = dir_ + "/home";
        ::mkdir(home.c_str(), 0700);
        ::mkdir((dir_ + "/runtime").c_str(), 0700);
        write_file(dir_ + "/weston.ini", "[core]\nidle-time=0\n\n[shell]\npanel-position=none\n"
                                         "locking=false\nbackground-color=0xff808080\n");
        write_file(dir_ + "/foot.ini", "[main]\ninitial-window-size-chars=" + std::to_string(cols) +
                                           "x" + std::to_string(rows) + "\n");
        launch = "export HOME=" + home + " XDG_CONFIG_HOME=" + home +
                 "/.config XDG_DATA_HOME=" + home + "/.local/share XDG_CACHE_HOME=" + home +
                 "/.cache XDG_RUNTIME_DIR=" + dir_ +
                 "/runtime; weston --backend=x11-backend.so --use-pixman " +
                 "--socket=wayland-test --width=" + std::to_string(screen_width - 20) +
                 " --height=" + std::to_string(screen_height - 50) + " --config=" + dir_ +
                 "/weston.ini & i=0; while [ ! -e " + dir_ +
                 "/runtime/wayland-test ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done; "
                 "WAYLAND_DISPLAY=wayland-test exec foot --config=" +
                 dir_ + "/foot.ini sh -c " + test_support::shell_quoted(inner);
    } else if (emulator_ == "stterm") {
        launch = "exec stterm -g " + geometry + " -e sh -c " + test_support::shell_quoted(inner);
    } else if (emulator_ == "mlterm") {
        launch = "exec mlterm --sbmod=none --geometry=" + geometry + "+0+0 -e sh -c " +
                 test_support::shell_quoted(inner);
    } else {
        launch = "exec xterm -ti vt340 -geometry " + geometry + "+0+0 -e sh -c " +
                 test_support::shell_quoted(inner);
    }
    term_pid_ = start(launch, display_, dir_ + "/terminal.log");
    if (measured()) measure_text_area();
}

void x_terminal::measure_text_area() {
    const int pane_rows = in_tmux_ ? rows_ - 1 : rows_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!exists(dir_ + "/marked") && std::chrono::steady_clock::now() < deadline)
        pause_ms(100);
    // The two cells' bounding box, once it is both of them, whole: the
    // first capture may come before the terminal drew them. weston draws
    // the pointer into its window, maybe over a cell: between captures it
    // goes from one corner of weston's window to the other (the terminal
    // never covers both).
    const std::string x = "DISPLAY=:" + std::to_string(display_) + " xdotool ";
    for (int tries = 0; left_ < 0 && std::chrono::steady_clock::now() < deadline; ++tries) {
        if (emulator_ == "foot") {
            window_geometry();
            run(x + "mousemove " +
                (tries % 2 ? std::to_string(win_w_ - 10) + " " + std::to_string(win_h_ - 10)
                           : std::string("10 10")));
        }
        const screen_image s = screenshot();
        int x0 = s.width, y0 = s.height, x1 = -1, y1 = -1;
        long count = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (marker(s, x, y)) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                    ++count;
                }
        const int w = x1 - x0 + 1, h = y1 - y0 + 1;
        if (count > 0 && w % cols_ == 0 && h % pane_rows == 0) {
            const int cw = w / cols_, ch = h / pane_rows;
            if (cw >= 4 && ch >= 6 && count == 2L * cw * ch) {
                left_ = x0;
                top_ = y0;
                cell_w_ = cw;
                cell_h_ = ch;
                break;
            }
        }
        pause_ms(200);
    }
    if (left_ < 0) why_ = emulator_ + ": the cells that mark the text area did not show";
    // From now on the pointer stays on weston's desktop, away from the
    // terminal (in weston's window, which then has the keys).
    if (left_ >= 0 && emulator_ == "foot") {
        pointer_x_ = left_ > 40 ? 10 : win_w_ - 10;
        pointer_y_ = top_ > 60 ? 10 : win_h_ - 10;
    }
    run(x + "mousemove " + std::to_string(pointer_x_) + " " + std::to_string(pointer_y_));
    write_file(dir_ + "/measured", "");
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

bool x_terminal::measured() const {
    return emulator_ == "konsole" || emulator_ == "foot";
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

bool x_terminal::ready(std::chrono::milliseconds timeout) {
    if (measured() && left_ < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Inside tmux the pane must be there first: until tmux's server
        // runs, a capture gives tmux's complaint ("no server running on
        // ..."), which is text too, while the terminal's window may not
        // have its size yet.
        const bool pane = !in_tmux_ || tmux("display -p -t 0 '#{pane_id}'").rfind('%', 0) == 0;
        const std::string s = pane ? screen() : std::string();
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
        run(x + "mousemove " + std::to_string(pointer_x_) + " " + std::to_string(pointer_y_));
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
    // The terminal's top-level window: the largest of its process's windows
    // (foot's: weston's).
    const std::string which =
        emulator_ == "foot" ? "--class 'Weston Compositor'" : "--pid " + std::to_string(term_pid_);
    std::istringstream ids(run("timeout 60 env " + x + "search --sync " + which + " 2>/dev/null"));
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
    if (measured()) return left_;
    return emulator_ == "kitty" ? 0 : 2;
}
int x_terminal::text_top() const {
    if (measured()) return top_;
    return text_left();
}

// Whole cells: kitty's window can be a pixel or two wider or higher than
// its cells (it sizes the window in points).
int x_terminal::cell_width() {
    if (measured()) return cell_w_;
    const int w = window_width() - 2 * text_left();
    return cols_ > 0 && w >= cols_ ? w / cols_ : 0;
}
int x_terminal::cell_height() {
    if (measured()) return cell_h_;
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
